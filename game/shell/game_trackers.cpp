/*
 * Turns raw message payloads and per-frame updates into calls on the achievement, progress and art
 * trackers. The message handlers decode little-endian fields and hand them to the achievement
 * tracker, with the current snapshot where it takes one; room visits, the final milestone and the
 * frame update reach the progress tracker as well. MakeGameTrackers builds the variant that owns
 * its hosts, finds the Game only when asked, and is the commentary's host for as long as it lives.
 */
#include "game/shell/game_trackers.h"

#include "game/shell/game.h"
#include "game/text/localization.h"
#include "runtime/byte_order.h"

namespace {

// The index counts 32-bit words, not bytes: i = 1 reads bytes 4 to 7, so the payload must hold at
// least 4 * (i + 1) bytes.
int32_t Word(const uint8_t* payload, int i) { return static_cast<int32_t>(qon::LoadLE32(payload + 4 * i)); }

// The running Game and its save manager, asked at each call: the trackers are
// made before the Game.
class GameTrackerHost : public TrackerHost {
 public:
  // Before the Game or its save manager exists, the pointer getters give null and the change,
  // write and autosave calls do nothing. Callers must therefore expect null here.
  saves::SaveSlotInfo* GetRunningGame() override { return Saves() ? Saves()->GetRunningSlotInfo() : nullptr; }
  saves::SaveSettingsBlock* GetLiveSettings() override { return Saves() ? Saves()->GetLiveSettings() : nullptr; }
  void ChangeLiveSettings(const std::function<void(saves::SaveSettingsBlock&)>& change) override {
    if (Saves()) Saves()->ChangeLiveSettings(change);
  }
  void QueueWriteSettings() override {
    if (Saves()) Saves()->QueueWriteSettings();
  }
  void Autosave() override {
    if (Saves()) Saves()->Autosave();
  }
  bool IsSaveAllowed() override { return Game::Get() != nullptr && Game::Get()->IsSaveAllowed(); }
  int32_t GetUserState() override { return Game::Get() != nullptr ? Game::Get()->GetUserState() : 1; }
  int32_t GetActivePad() override { return 0; }  // only pad record 0 drives the game
  bool IsSpeechPlaying() override {
    Game* game = Game::Get();
    return game != nullptr && game->GetAudio() != nullptr && game->GetAudio()->IsSpeechPlaying();
  }

 private:
  // The pointer is only lent, as the Game's subsystems keep ownership; look it up again for each
  // call instead of storing it.
  static SaveManagerService* Saves() {
    Game* game = Game::Get();
    return game != nullptr ? game->Subsystems().saves.get() : nullptr;
  }
};

// The commentary plays through the running Game's audio seam, with the parts
// of the speech table of the text language.
class GameCommentaryHost : public CommentaryHost {
 public:
  ShellAudio* GetAudio() override { return Game::Get() != nullptr ? Game::Get()->GetAudio() : nullptr; }
  const GameOptions* GetOptions() override { return Game::Get() != nullptr ? &Game::Get()->GetOptions() : nullptr; }
  bool FindPart(int16_t group, int16_t variant, int16_t part, CommentaryPart* out) override {
    const Localization* localization = GetLocalization();
    // A missing localization and a failed lookup both go through the one test below, and out is
    // written only when a line was found.
    const SpeechLine line = localization != nullptr ? localization->FindSpeechByIds(group, variant, part) : SpeechLine();
    if (!line) return false;
    out->eventName = line.EventName();
    out->text = line.Text();
    return true;
  }
};

class ProgramTrackers : public GameTrackers {
 public:
  // The base is constructed before host_ and achievements_, so the GameTrackers constructor may
  // keep these two pointers but must not call through them.
  ProgramTrackers() : GameTrackers(&host_, &achievements_) { CommentaryTracker::Get().SetHost(&commentary_); }
  ~ProgramTrackers() override {
    // The host is cleared only if it is still this object's own; another one set since then stays
    // in place.
    if (CommentaryTracker::Get().GetHost() == &commentary_) CommentaryTracker::Get().SetHost(nullptr);
  }

 private:
  GameTrackerHost host_;
  EmptyAchievementService achievements_;
  GameCommentaryHost commentary_;
};

}  // namespace

// Members are built in the order the class declares them, so art_ already exists when progress_
// takes its address.
GameTrackers::GameTrackers(TrackerHost* host, AchievementService* achievements, const TrackerSnapshot* snapshot)
    : host_(host), snapshot_(snapshot), progress_(host, &art_), achievements_(host, achievements) {}

void GameTrackers::Init() { achievements_.Init(); }
void GameTrackers::SetUserEnabled(bool enabled) { achievements_.SetEnabled(enabled); }

void GameTrackers::OnRoomChange(const uint8_t* payload) { achievements_.OnRoomChange(Snapshot(), Word(payload, 0)); }

void GameTrackers::OnScriptStarted(const uint8_t* payload) {
  // The script number, then its 15 arguments, 16 bits each.
  int16_t args[15];
  // Argument i sits at byte 2 + 2 * i: the first at 2, the last at 30, so 32 payload bytes are
  // read in all.
  for (int i = 0; i < 15; ++i) args[i] = static_cast<int16_t>(qon::LoadLE16(payload + 2 + 2 * i));
  achievements_.OnScriptStarted(Snapshot(), qon::LoadLE16(payload), args);
}

void GameTrackers::OnObjectPickedUp(const uint8_t* payload) {
  achievements_.OnObjectPickedUp(Snapshot(), Word(payload, 0));
}

void GameTrackers::OnNameChanged(const uint8_t* payload) { achievements_.OnNameChanged(Snapshot(), Word(payload, 0)); }

void GameTrackers::OnObjectStateChanged(const uint8_t* payload) {
  achievements_.OnObjectStateChanged(Word(payload, 0), Word(payload, 1));
}

void GameTrackers::OnZindleEvent(const uint8_t* payload) { achievements_.OnZindleEvent(Word(payload, 0), Word(payload, 1)); }
void GameTrackers::OnZindleStarted() { achievements_.OnZindleStarted(); }

void GameTrackers::Update() {
  // Taken once, so that all three trackers work from the same snapshot in a frame.
  const TrackerSnapshot& snapshot = Snapshot();
  art_.Update(host_->IsSpeechPlaying(), snapshot.IsWaiting());
  achievements_.Update(snapshot);
  progress_.Update(snapshot);
}

void GameTrackers::MarkRoomVisited(int32_t room) {
  art_.OnRoomEntered(progress_, room);  // before the room's bit is set
  progress_.MarkRoomVisited(room);
}

bool GameTrackers::IsProfileBitSet(int32_t room) { return progress_.IsProfileBitSet(room); }

void GameTrackers::OnCutsceneSkipped() { achievements_.SetCutsceneSkipped(); }

void GameTrackers::OnFinalMilestone() {
  progress_.ReachFinalMilestone();
  achievements_.OnFinalMilestone();
}

std::unique_ptr<TrackerService> MakeGameTrackers() { return std::make_unique<ProgramTrackers>(); }
