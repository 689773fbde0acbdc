#include "game/shell/game.h"

// Sections: the classic job, the timer pump, the Zindle game, the questions
// other parts ask before saving or taking gameplay input.

#include <string>

#include "classic/engine/main_loop.h"
#include "classic/engine/scripts.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/camera_ops.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_data_faults.h"
#include "classic/host/classic_screen.h"
#include "game/screen/stand_in_tasks.h"
#include "game/services/game_scene.h"
#include "game/services/shell_audio.h"
#include "game/shell/zindle_frame_565.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"

namespace {

constexpr int kTicksPerSecond = 240;
constexpr int kMinClassicSpeed = 6;
constexpr int kMinZindleSpeed = 4;
constexpr int kClassicCameraMargin = 10;
constexpr int kSaveBlockRoom = 12;
constexpr int kSaveBlockScript = 15;
constexpr int kStopPassLimit = 100000;

vrask::HostState& ClassicHost() { return vrask::vraskState().host; }

void OpenGate(bool open) { ClassicHost().runGate = open ? -1 : 0; }

void ZindleGameOverBoxClosed() {
  if (Game* game = Game::Get()) game->GetTaskRootRef().OpenZindleMenu(1);
}

}  // namespace

// --- The classic job ---

int32_t Game::ClassicJobEntry(void*) {
  static const char* const kArguments[] = {""};
  vrask::engineMain(1, kArguments);
  return 0;
}

bool Game::StartClassicFiber() {
  if (classicRunning_) return true;
  if (!classicScheduler_.IsInitialized() && !classicScheduler_.Initialize()) return false;
  if (!CreateClassicHeap()) return false;
  classicJob_ = classicScheduler_.CreateJob("Vrask", classicEntry_, this);
  if (!classicJob_.IsValid()) {
    ReleaseClassicHeap();
    return false;
  }
  classicRunning_ = true;
  endRoom_ = false;
  subsystems_.trackers->StopCommentary();
  // The engine starts afresh with every game (the last one's state went with
  // it): it hears the player's subtitle choice again, which sets its voice
  // mode, before its first pass ends.
  options_.SetSubtitles(options_.GetSubtitles());
  return true;
}

bool Game::StopClassicFiber() {
  if (!classicRunning_) return true;
  classicRunning_ = false;
  SetRoomData(qon::ResourceHandle());
  missingRoom_ = -1;
  OpenGate(true);
  taskRoot_.CloseOverlayMenus();
  if (classicJob_.IsValid()) {
    vrask::vraskState().quit = true;
    classicJob_.Cancel();
    // The engine leaves at its next wait; the bound only guards against an
    // engine that never waits again.
    for (int pass = 0; pass < kStopPassLimit && classicScheduler_.RunOnce(); ++pass) {
    }
  }
  classicJob_.Reset();
  return ReleaseClassicHeap();
}

void Game::PauseClassicFiber() {
  OpenGate(false);
  TaskStack* menus = taskRoot_.GetMenuStack();
  if (menus == nullptr || !menus->HasTaskNamed("Credits Menu")) {
    ShellAudio& audio = *subsystems_.audio;
    audio.PauseVoice();
    audio.PauseSfx();
    audio.PauseMusic();
  }
  if (classicRunning_ && classicJob_.IsValid()) classicJob_.Suspend();
}

void Game::ResumeClassicFiber() {
  if (classicJob_.IsValid()) classicJob_.Resume();
  OpenGate(true);
  ShellAudio& audio = *subsystems_.audio;
  audio.ResumeSfx();
  audio.ResumeVoice();
  audio.ResumeMusic();
}

// The engine puts up its error screen when it cannot go on: a fault in its
// data (it then waits for a key and ends) or a data file it cannot read (it
// would ask for it again and again). Either way the game is over: the engine
// stops, and the start fails naming the file.
void Game::CheckClassicFailure() {
  if (!classicRunning_) return;
  if (!vrask::vraskState().dialogs.showingError) return;
  std::string file, why;
  DescribeClassicDataStop(&file, &why);
  StopClassicFiber();
  SetGameplayActive(false);
  FailStartup("MENU_DATA_FAIL", file.c_str(), why.c_str(), FileFault::kDamaged);
}

bool Game::IsClassicGameRunning() { return classicRunning_ && ClassicHost().timerInstalled != 0; }

bool Game::IsClassicGameUnpaused() { return IsClassicGameRunning() && !taskRoot_.IsPausingMenuOpen(); }

bool Game::IsClassicFiberWaiting() { return !classicJob_.IsValid() || classicJob_.IsSuspended(); }

bool Game::IsClassicEnteringRoom() { return vrask::vraskState().room.targetRoom >= 0; }

// --- The timer pump ---

void Game::PumpClassicTimer() {
  if (IsZindleGameActive()) {
    PumpZindleTimer();
    return;
  }
  ShellSnapshot snapshot;
  const bool haveSnapshot = ReadSnapshot(&snapshot);
  // The classic clock does not run while the current room's data is missing;
  // a room whose data failed to load plays on in the classic look.
  if (haveSnapshot && snapshot.ready && snapshot.room != 0 && snapshot.room != missingRoom_) {
    int32_t room = kNoRoom;
    if (!RoomDataReady(&room, nullptr) || room != snapshot.room) return;
  }
  vrask::HostState& host = ClassicHost();
  if (classicRunning_ && host.timerInstalled && classicJob_.IsValid() && !classicJob_.IsSuspended()) {
    classicTicks_ += static_cast<uint32_t>(frameTicks_);
    if (host.secondCallback != nullptr && host.secondRate > 0) {
      secondTicks_ += static_cast<uint32_t>(frameTicks_);
      const uint32_t step = static_cast<uint32_t>(kTicksPerSecond / host.secondRate);
      while (step > 0 && secondTicks_ >= step && host.secondCallback != nullptr) {
        host.secondCallback();
        secondTicks_ -= step;
      }
    }
  }
  int32_t n = kMinClassicSpeed;
  if (haveSnapshot && snapshot.ready && snapshot.speed > n) n = snapshot.speed;
  const uint32_t burst = 4u * static_cast<uint32_t>(n);
  if (classicTicks_ > burst) {
    // Each classic frame is 4 x n ticks of 240 Hz: the engine gets them in one
    // go. The count follows the installed rate, read again after every call.
    auto calls = [&] { return host.timerRate * static_cast<int32_t>(burst) / kTicksPerSecond; };
    for (int32_t i = 0; host.timerCallback != nullptr && i < calls(); ++i) host.timerCallback();
    classicTicks_ -= burst;
  }
  if (GameScene* scene = rendering_.GetScene()) {
    vrask::setCameraMargins(classicShown_ ? kClassicCameraMargin : scene->GetCameraMargin());
  }
  classicScheduler_.RunOnce();
  ShellSnapshot after;
  if (ReadSnapshot(&after) && after.frameCounter != lastClassicFrame_ && !after.hold) {
    rendering_.UpdateSceneActors();
    lastClassicFrame_ = after.frameCounter;
    if (GameplayOverlay* overlay = taskRoot_.GetOverlay()) overlay->OnClassicTick();
  }
}

// --- The Zindle game ---

bool Game::IsZindleGameActive() { return subsystems_.zindle->IsRunning(); }

bool Game::IsZindleInCutScene() { return IsZindleGameActive() && subsystems_.zindle->IsInCutScene(); }

bool Game::IsZindleGameOver() { return subsystems_.zindle->IsGameOver(); }

void Game::PumpZindleTimer() {
  ZindleService& zindle = *subsystems_.zindle;
  zindleTicks_ += static_cast<uint32_t>(frameTicks_);
  int32_t n = zindle.GetSpeed();
  if (n < kMinZindleSpeed) n = kMinZindleSpeed;
  const uint32_t burst = 4u * static_cast<uint32_t>(n);
  if (zindleTicks_ > burst) {
    // The count is taken again after every call: the callback may change the rate.
    auto calls = [&] { return zindle.GetTickRate() * static_cast<int32_t>(burst) / kTicksPerSecond; };
    for (int32_t i = 0; zindle.GetTickCallback() != nullptr && i < calls(); ++i) zindle.GetTickCallback()();
    zindleTicks_ -= burst;
  }
  TaskStack* menus = taskRoot_.GetMenuStack();
  if (zindle.IsGameOver() || !classicRunning_ || !ClassicHost().timerInstalled || taskRoot_.IsPausingMenuOpen() ||
      (menus != nullptr && menus->HasTaskNamed("Message Box"))) {
    return;
  }
  if (zindleFrame_ == nullptr) zindleFrame_ = new ZindleFrame;
  if (zindlePixels_ == nullptr) zindlePixels_ = new uint16_t[kZindleFramePixels]();
  zindle.StepAndCopyFrame(zindleFrame_);
  if (zindle.IsGameOver()) {
    MessageBoxRequest box;
    box.text = "MENU_ZL_GAME_OVER";
    box.kind = MessageBoxRequest::kOk;
    box.first = &ZindleGameOverBoxClosed;
    taskRoot_.ShowMessageBox(box);
  }
  ConvertZindleFrameTo565(*zindleFrame_, zindlePixels_);
}

void Game::StartZindleGame() {
  ZindleService& zindle = *subsystems_.zindle;
  if (zindle.IsRunning()) return;
  TrackerService& trackers = *subsystems_.trackers;
  trackers.OnZindleStarted();
  if (trackers.IsCommentaryPlaying()) trackers.StopCommentary();
  trackers.SetZindlePlayed();
  zindle.Start();
  restoreRemastered_ = !classicShown_;
  zindleTicks_ = 0;
  ForceClassicLook();
  PauseClassicFiber();
}

void Game::StopZindleGame(bool resumeClassic) {
  ZindleService& zindle = *subsystems_.zindle;
  if (!zindle.IsRunning()) return;
  zindle.Stop();
  if (resumeClassic) ResumeClassicFiber();
  if (restoreRemastered_) {
    if (!zindle.IsRunning()) ApplyLook(false, true);
    currentBlend_ = blendTarget_ = classicWeight_ = secondHalfWeight_ = 0.0f;
    classicShown_ = false;
  }
  zindle.ClearPendingRequests();
}

const uint16_t* Game::GetZindlePixels() const { return zindlePixels_; }

// --- Questions ---

bool Game::IsGameplayInputAllowed() {
  if (!gameplayActive_ || taskRoot_.IsMainMenuOpen() || taskRoot_.IsPausingMenuOpen()) return false;
  ShellSnapshot snapshot;
  if (!ReadSnapshot(&snapshot) || !snapshot.ready) return false;
  return !IsZindleGameActive() && !IsArtBlendRunning();
}

void Game::SetGameplayActive(bool active) {
  gameplayActive_ = active;
  SetPointerVisible(false, false);
}

bool Game::IsSaveAllowed() {
  if (IsClassicEnteringRoom() || userState_ == 1) return false;
  SaveManagerService& saves = *subsystems_.saves;
  if (!saves.IsIdle() || !saves.AreSavesAllowed()) return false;
  ShellSnapshot snapshot;
  if (!ReadSnapshot(&snapshot)) return false;
  if (snapshot.verbsActive == 0 || !snapshot.interaction || snapshot.dialogChoices > 0) return false;
  return !IsSaveBlockedInRoom();
}

namespace {

// Runs inside the classic engine when it takes the autosave command: the
// engine is between two passes, so its state can be captured.
void AutosaveCallback(int /*code*/, int /*value*/) {
  Game* game = Game::Get();
  if (game != nullptr && game->IsSaveAllowed()) game->Subsystems().saves->Autosave();
}

}  // namespace

void Game::PostAutosaveCommand() { vrask::ClassicCommandRing::Post(vrask::kCmdSaveGame, 0, &AutosaveCallback); }

bool Game::IsSaveBlockedInRoom() {
  ShellSnapshot snapshot;
  ReadSnapshot(&snapshot);
  return snapshot.room == kSaveBlockRoom && vrask::isScriptRunning(kSaveBlockScript);
}
