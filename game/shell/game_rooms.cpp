#include "game/shell/game.h"

// Sections: room changes and the room-load job, the room data, the look
// (classic or remastered) and its blend, what frame composition and the task
// tree read of the latest snapshot.

#include <cmath>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_screen.h"
#include "classic/host/host_hooks.h"
#include "game/services/game_scene.h"
#include "game/services/shell_audio.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/view/transition_mask.h"
#include "runtime/debug_log.h"
#include "runtime/job.h"
#include "runtime/resource_manager.h"

namespace {

constexpr float kBlendEpsilon = 0.0001f;
constexpr int32_t kTwoPhaseDisplayKind = 1;  // the classic look comes in two phases: picture, then rows
constexpr int32_t kClassicOnlyDisplayKind = 2;

bool BothIn(int32_t a, int32_t b, int32_t x, int32_t y) { return (a == x || a == y) && (b == x || b == y); }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

// Paired rooms hand the last scene frame over to the next room.
bool IsPairedRoomChange(int32_t newRoom, int32_t oldRoom) {
  return BothIn(newRoom, oldRoom, 54, 55) || BothIn(newRoom, oldRoom, 36, 87);
}

// --- Room changes ---

bool Game::CheckRoomChange() {
  ShellSnapshot snapshot;
  if (!ReadSnapshot(&snapshot) || !snapshot.ready) return false;
  const int32_t room = snapshot.room;
  if (room == 0) {
    if (!roomData_.IsNull()) SetRoomData(qon::ResourceHandle());
    return false;
  }
  int32_t held = kNoRoom;
  const bool ready = RoomDataReady(&held, nullptr);
  if (ready && held == room) return false;
  // A room whose data failed to load plays on in the classic look; it is not
  // loaded again until the engine enters another room.
  if (room == missingRoom_) return false;
  missingRoom_ = -1;
  const int32_t old = ready ? held : kNoRoom;
  transitionHold_ = false;
  if (IsPairedRoomChange(room, old)) {
    transitionHold_ = true;
    rendering_.CaptureSceneFrame();
  }
  if ((room == 7 || room == 8) && (old == 7 || old == 8)) transitionHold_ = true;
  if (room == 95 && old == 73) transitionHold_ = true;
  SetRoomData(qon::ResourceHandle());
  if (room == 71 || room == 67) {
    subsystems_.audio->PauseSfx();
    subsystems_.audio->PauseVoice();
  }
  subsystems_.rooms->SetCurrentRoom(room);
  StartJob(&Game::LoadRoomJob, kGameRunning);
  return true;
}

int32_t Game::LoadRoomJob(void* data) {
  Game& game = *static_cast<Game*>(data);
  LocalizationService& localization = *game.subsystems_.localization;
  RoomAssetCache& rooms = *game.subsystems_.rooms;
  if (localization.IsLoaded()) localization.ResetCache();
  classic_snapshot::ClearPositionedTexts();
  int32_t last = -1;
  for (;;) {
    ShellSnapshot snapshot;
    game.ReadSnapshot(&snapshot);
    const int32_t room = snapshot.room;
    if (room != last) {
      game.SetRoomData(qon::ResourceHandle());
      rooms.SetCurrentRoom(room);
      last = room;
    }
    if (rooms.IsReady()) break;
    if (rooms.HasFailed()) {
      // Waiting would show loading frames for ever. A room no index gives
      // data plays in the classic look; one whose named data file or costume
      // is missing or damaged ends the game with the box (the next frame
      // shows it).
      game.missingRoom_ = room;
      if (rooms.GetDataFault(&game.roomFaultFile_, &game.roomFaultWhy_)) return 1;
      qon::DebugLog("LoadRoomJob: room %d or an asset it needs could not be loaded; the room plays in the classic look\n",
                    static_cast<int>(room));
      return 1;
    }
    qon::Job::Yield();
    if (game.state_ == kGameShuttingDown) return 1;
  }
  game.SetRoomData(rooms.GetFrontAsset());
  return 0;
}

void Game::CheckDataFaults() {
  std::string file, why;
  // The load's own report first: it names the member that failed, which may
  // be an asset of the room rather than its data file.
  if (resources_ == nullptr || !resources_->TakeLoadFault(&file, &why)) {
    file = std::move(roomFaultFile_);
    why = std::move(roomFaultWhy_);
  }
  roomFaultFile_.clear();
  roomFaultWhy_.clear();
  // After another failure its box is the one shown; the game is over already.
  if (file.empty() || startupFailed_) return;
  StopClassicFiber();
  SetGameplayActive(false);
  FailStartup("MENU_DATA_FAIL", file.c_str(), why.c_str(), FileFault::kInData);
}

// --- Room data ---

bool Game::RoomDataReady(int32_t* room, int32_t* displayKind) const {
  const RoomFacts* data = roomData_.IsReady() ? static_cast<const RoomFacts*>(roomData_.Get()) : nullptr;
  if (room != nullptr) *room = data != nullptr ? data->GetRoomNumber() : kNoRoom;
  if (displayKind != nullptr) *displayKind = data != nullptr ? data->GetDisplayKind() : 0;
  return data != nullptr;
}

void Game::SetRoomData(const qon::ResourceHandle& handle) {
  const RoomFacts* room = handle.IsReady() ? static_cast<const RoomFacts*>(handle.Get()) : nullptr;
  const int32_t n = room != nullptr ? room->GetRoomNumber() : kNoRoom;
  if (n == currentRoom_) return;
  if (n == kNoRoom) {
    currentRoom_ = kNoRoom;
    rendering_.DestroyScene();
    roomData_.Reset();
    subsystems_.effects->BuildRoomHandlers(qon::ResourceHandle(), nullptr);
    return;
  }
  currentRoom_ = n;
  roomData_ = handle;
  rendering_.CreateScene(roomData_, subsystems_.rooms.get());
  // Making the scene may yield the room-load job while its effect loads; a
  // Game shutting down meanwhile has dropped the room, so the scene goes too.
  if (currentRoom_ != n) {
    rendering_.DestroyScene();
    return;
  }
  // A new scene draws nothing until its first update, and the classic timer
  // pump gives it one only at the next classic frame, after frames have been
  // drawn: it takes the engine's latest frame now, so the room's first drawn
  // frame shows it with its actors instead of black.
  ShellSnapshot snapshot;
  if (ReadSnapshot(&snapshot) && !snapshot.hold) {
    rendering_.UpdateSceneActors();
    lastClassicFrame_ = snapshot.frameCounter;
  }
  InitEffects();
  subsystems_.effects->BuildRoomHandlers(roomData_, rendering_.GetScene());
  subsystems_.trackers->MarkRoomVisited(n);
  if (GameplayOverlay* overlay = taskRoot_.GetOverlay()) overlay->CloseAllAndStopGraceTimer();
}

bool Game::IsRoomArtClassicOnly() {
  int32_t kind = 0;
  return RoomDataReady(nullptr, &kind) && kind == kClassicOnlyDisplayKind;
}

bool Game::ShowsClassicOnlyRoom() { return IsRoomArtClassicOnly() && !classicShown_; }

int32_t Game::GetRoomDisplayKind() {
  int32_t kind = 0;
  RoomDataReady(nullptr, &kind);
  return kind;
}

// --- The look ---

void Game::ApplyAudioQualityForLook(bool classic) {
  ShellAudio& audio = *subsystems_.audio;
  const int32_t music = GameOptions::QualityFor(options_.GetMusicMode(), classic);
  audio.StoreMusicQuality(music);
  audio.SetMusicQuality(music);
  audio.StoreSfxQuality(GameOptions::QualityFor(options_.GetSfxMode(), classic));
}

// The look's target, menus, audio quality and stored choice; with settle the
// blend jumps to the target at once.
void Game::ApplyLook(bool classic, bool settle) {
  blendTarget_ = classic ? 1.0f : 0.0f;
  taskRoot_.CloseOverlayMenus();
  if (GameplayOverlay* overlay = taskRoot_.GetOverlay()) overlay->CloseAllAndHoldInput();
  ApplyAudioQualityForLook(classic);
  options_.SetRemasteredArt(classic ? 0 : 1);
  subsystems_.saves->SetRemasteredArt(classic ? 0 : 1);
  if (settle) {
    currentBlend_ = classicWeight_ = secondHalfWeight_ = blendTarget_;
    classicShown_ = classic;
  }
}

void Game::ForceClassicLook() { ApplyLook(true, true); }

void Game::SetArtMode(bool classic) {
  if (!classic && IsZindleGameActive()) return;
  ApplyLook(classic, false);
}

void Game::ApplyArtMode() {
  endRoom_ = false;
  vrask::hostStopAllSounds();
  const bool remastered = options_.GetRemasteredArt() != 0;
  SetRoomData(qon::ResourceHandle());
  currentBlend_ = classicWeight_ = secondHalfWeight_ = 0.0f;
  if (remastered) {
    if (!IsZindleGameActive()) ApplyLook(false, false);
    currentBlend_ = blendTarget_ = classicWeight_ = secondHalfWeight_ = 0.0f;
    classicShown_ = false;
  } else {
    ApplyLook(true, true);
  }
}

float Game::EffectiveBlendTarget() const {
  // A room without its data can only be shown in the classic look.
  return missingRoom_ >= 0 && missingRoom_ == ClassicRoomForLook() ? 1.0f : blendTarget_;
}

void Game::UpdateArtBlend() {
  const float target = EffectiveBlendTarget();
  if (std::fabs(target - currentBlend_) > kBlendEpsilon) {
    const float direction = currentBlend_ > target ? -1.0f : 1.0f;
    int32_t kind = 0;
    if (target == 1.0f && RoomDataReady(nullptr, &kind) && kind == kTwoPhaseDisplayKind) {
      currentBlend_ = Clamp01(currentBlend_ + frameSeconds_ / (blendDuration_ * 2.0f) * direction);
      classicWeight_ = currentBlend_ <= 0.5f ? 2.0f * currentBlend_ : 1.0f;
      secondHalfWeight_ = currentBlend_ > 0.5f ? (currentBlend_ - 0.5f) * 2.0f : 0.0f;
    } else {
      currentBlend_ = Clamp01(currentBlend_ + frameSeconds_ / blendDuration_ * direction);
      classicWeight_ = secondHalfWeight_ = currentBlend_;
    }
  } else {
    // Settled, the weights with it: the frames' steps may sum to a hair short
    // of the end, and a classic picture drawn all but whole would not count
    // as shown (the overlay would go on drawing for the remastered look).
    currentBlend_ = classicWeight_ = secondHalfWeight_ = target;
  }
  classicShown_ = classicWeight_ >= 1.0f;
  const bool wanted =
      classicWeight_ > kBlendEpsilon || options_.GetInterfaceFlagA() != 0 || SceneShowsClassicPicture();
  if (rendering_.GetClassicSurface().IsReady() && wanted) {
    classicPictureUpdated_ = true;
    const uint16_t* pixels = IsZindleGameActive() ? zindlePixels_ : vrask::vraskState().host.publishedFrame;
    if (pixels != nullptr) rendering_.UploadClassicPicture(pixels);
  }
}

// --- What composition and the task tree read of the latest snapshot ---

int32_t Game::ClassicRoomForLook() const {
  ShellSnapshot snapshot;
  ReadSnapshot(&snapshot);
  return snapshot.room;
}

bool Game::GetLatestTransition(ClassicTransitionRecord* out) { return classic_snapshot::ReadLatestTransition(out); }

bool Game::IsLatestSnapshotReady() {
  ShellSnapshot snapshot;
  return ReadSnapshot(&snapshot) && snapshot.ready;
}

int32_t Game::GetClassicShakeOffset() { return vrask::shakeOffset(); }

ClassicSnapshotFacts Game::GetSnapshotFacts() {
  ShellSnapshot snapshot;
  ClassicSnapshotFacts facts;
  facts.exists = ReadSnapshot(&snapshot);
  facts.room = snapshot.room;
  facts.entryScript = snapshot.entryScript;
  facts.waiting = snapshot.waiting;
  return facts;
}
