#include "game/shell/game.h"

// Sections: Tick and its states, the running frame, the job frame, timing,
// fiber jobs, the frame update, the classic messages.

#include <algorithm>
#include <cstring>
#include <string>

#include "classic/host/classic_message_ring.h"
#include "game/screen/stand_in_tasks.h"
#include "game/tasks/task_factory.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "game/view/loading_indicator.h"
#include "game/view/plain_face.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "runtime/byte_order.h"
#include "runtime/io/async_io.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"

namespace {

constexpr double kMaxFrameSecondsExact = 1.0 / 30.0;  // the cap, before the single-precision store
constexpr int kMessageBytes = 280;

}  // namespace

// --- Tick ---

bool Game::Tick() {
  // Not while the audio client starts on its own thread: it would wait for it.
  if (!audioStart_.IsValid() || audioStarted_) subsystems_.audio->Update();
  switch (state_) {
    case kGameInitialised:
      Renderer::LoadDefaultResources();
      CheckFrameResources();
      frameWatch_.Restart();
      StartJob(&Game::StepOneJob, kGameMenus);
      break;
    case kGameMenus:
      // After a start-up failure only its box runs: the start goes no further.
      if (!startupFailed_ && (taskRoot_.GetMenuStack() == nullptr || taskRoot_.GetMenuStack()->IsEmpty())) {
        StartJob(&Game::StepTwoJob, kGameRunning);
        break;
      }
      RunningFrame();
      // One piece of the start's remaining work after each frame of the splash.
      // Its time (a shader compile may take a second) is not the splash's: the
      // next frame's time is measured from its end, so the fades keep their pace.
      if (state_ == kGameMenus && DoNextStartupChore()) frameWatch_.Restart();
      break;
    case kGameRunning:
      RunningFrame();
      break;
    case kGameJob:
      JobFrame();
      break;
    case kGameFrameFailed:
      state_ = kGameRunning;
      break;
    case kGameStartClassic:
      StartClassicGameFrame();
      break;
    default:
      break;
  }
  return true;
}

void Game::RunningFrame() {
  // With resting on, the frame's GL work is summed up; a frame that is only
  // checked runs in full but its clears and draws go nowhere and nothing is
  // presented (see StillFrames).
  const bool watch = restWhenStill_;
  const bool draw = !watch || (windowShown_ && stillFrames_.DrawsNext());
  if (watch) signature_.Begin(!draw);
  MeasureFrameTime();
  if (CheckRoomChange()) {
    if (watch) {
      signature_.End();
      stillFrames_.Wake();
    }
    return;
  }
  UpdateFrame();
  OnFrameUpdated();
  bool presented = false;
  if (Renderer::BindBackBuffer()) {
    rendering_.RenderFrame(frameSeconds_);
    DrawFatalTextWithoutData();
    if (draw) {
      presented = Renderer::Finish();
      presented = Present() && presented;
    } else {
      presented = true;
    }
  }
  if (watch) {
    const uint64_t signature = signature_.End();
    if (windowShown_) stillFrames_.AfterFrame(signature, draw);
  }
  loadingWatch_.Restart();
  jobWatch_.Restart();
  if (!presented) {
    state_ = kGameFrameFailed;
    return;
  }
  PumpClassicTimer();
  CheckClassicFailure();
  CheckDataFaults();
}

// The frame cannot be drawn without the renderer's default effects and
// textures: a folder without them fails the start (the box's words then come
// in the program's own face) instead of showing black for ever.
void Game::CheckFrameResources() {
  std::string file, why;
  if (Renderer::FindUnusableDefaultResource(&file, &why)) {
    const bool missing = why.starts_with("the file is missing");
    FailStartup("MENU_DATA_FAIL", file.c_str(), why.c_str(), missing ? FileFault::kMissing : FileFault::kDamaged);
  }
}

void Game::SetWindowShown(bool shown) {
  if (shown && !windowShown_) stillFrames_.Wake();
  windowShown_ = shown;
}

// The fatal box's words must show even when the data folder gave the program
// no font or not every default effect and texture to draw them with: then
// they are drawn over the frame in the program's own face.
void Game::DrawFatalTextWithoutData() {
  if (fatalText_[0] == 0) return;
  std::string file, why;
  if (GetInterfaceFont() != nullptr && !Renderer::FindUnusableDefaultResource(&file, &why)) return;
  if (!Renderer::BindBackBuffer()) return;
  // As the box would show it: the text, then its one button.
  DrawPlainTextBox(fatalText_, LookupText("MENU_OK"), static_cast<int32_t>(Renderer::GetViewportWidth()),
                   static_cast<int32_t>(Renderer::GetViewportHeight()));
}

void Game::JobFrame() {
  if (!jobScheduler_.RunOnce()) FinishJob();
  MeasureFrameTime();
  UpdateJobFrame();
  if (loadingWatch_.GetElapsedSeconds() > kLoadingFrameSeconds) {
    loadingWatch_.Restart();
    if (Renderer::BindBackBuffer()) {
      rendering_.RenderLoadingFrame();
      Renderer::Finish();
      Present();
    }
  }
}

void Game::UpdateJobFrame() {
  if (LoadingIndicator* indicator = rendering_.GetLoadingIndicator()) {
    if (jobWatch_.GetElapsedSeconds() < kIndicatorHoldSeconds) {
      indicator->ResetTime();
    } else {
      indicator->Advance(frameSeconds_);
    }
  }
  if (resources_ != nullptr) resources_->Update();
  subsystems_.rooms->Update();
  qon::ThreadManager::Instance().ReleaseFinishedThreads();
  qon::AsyncIO::Instance().ReleaseCompletedRequests();
  rendering_.ClearHooks();
}

// State 9: the classic game task on top of the menu stack, then the look.
void Game::StartClassicGameFrame() {
  TaskStack* menus = taskRoot_.GetMenuStack();
  Task* task = menus != nullptr ? menus->FindByName("VraskGameTask") : nullptr;
  if (task != nullptr) {
    task->Start();
    task->AddRef();  // the pop-to takes over one reference
  } else {
    task = subsystems_.tasks->CreateClassicGameTask(rendering_.GetMainSpriteBuffer());
  }
  subsystems_.trackers->StopCommentary();
  taskRoot_.StopMenuMusic(true);
  if (menus != nullptr && task != nullptr) menus->QueuePopTo(task);
  classic_snapshot::ClearTalkTexts();
  ApplyArtMode();
  subsystems_.saves->LoadSlotIntoEngine(subsystems_.saves->TakeSlotToLoad());
  state_ = kGameRunning;
}

// --- Timing ---

void Game::MeasureFrameTime() {
  double seconds = frameWatch_.GetElapsedSeconds();
  const double menuMs = std::min(seconds, kMaxMenuFrameSeconds) * 1000.0 + menuMsFraction_;
  menuMs_ = static_cast<uint32_t>(menuMs);
  menuMsFraction_ = menuMs - static_cast<double>(menuMs_);
  if (seconds > kMaxFrameSecondsExact) seconds = kMaxFrameSecondsExact;
  frameSeconds_ = static_cast<float>(seconds);
  frameWatch_.Restart();
  // Single precision on purpose: the fractions carried from frame to frame are
  // what keeps the 240 Hz clock from drifting, and they are float sums.
  const float ms = frameSeconds_ * 1000.0f + msFraction_;
  frameMs_ = static_cast<uint32_t>(ms);
  msFraction_ = ms - static_cast<float>(frameMs_);
  const float ticks = frameSeconds_ * 240.0f + tickFraction_;
  frameTicks_ = static_cast<int32_t>(ticks);
  tickFraction_ = ticks - static_cast<float>(frameTicks_);
}

bool Game::IsGamePlaying() { return classicRunning_ || IsZindleGameActive(); }

// A game held under a pausing menu (the pause menu, the earlier game's menus
// and their screens and boxes) needs no capped step: the menus' fades follow
// their seconds, not the frame rate.
uint32_t Game::GetTaskMilliseconds() {
  return IsGamePlaying() && !taskRoot_.IsPausingMenuOpen() ? frameMs_ : menuMs_;
}

void Game::UseManualClock() {
  for (qon::Stopwatch* watch : {&frameWatch_, &jobWatch_, &loadingWatch_}) {
    watch->SetMode(qon::Stopwatch::kManual);
    watch->Restart();
  }
}

void Game::AdvanceClock(double seconds) {
  for (qon::Stopwatch* watch : {&frameWatch_, &jobWatch_, &loadingWatch_}) watch->Advance(seconds);
}

// --- Fiber jobs ---

void Game::StartJob(JobBody body, int32_t savedState) {
  if (classicJob_.IsValid()) classicJob_.Suspend();
  TrackerService& trackers = *subsystems_.trackers;
  if (trackers.IsCommentaryPlaying() && !trackers.IsCommentaryAutoPlayPoint()) trackers.StopCommentary();
  // The scheduler keeps the job; the handle is not needed.
  jobScheduler_.CreateJob("LoadRoom", body, this);
  if (LoadingIndicator* indicator = rendering_.GetLoadingIndicator()) indicator->ResetTime();
  state_ = kGameJob;
  savedState_ = savedState;
}

void Game::FinishJob() {
  state_ = savedState_;
  if (classicJob_.IsValid()) {
    classicJob_.Resume();
    PumpClassicTimer();
  }
  ShellAudio& audio = *subsystems_.audio;
  audio.ResumeSfx();
  audio.ResumeVoice();
  audio.ResumeMusic();
}

// --- The frame update ---

void Game::UpdateFrame() {
  // The save worker's work on boxes, the engine and the game state runs here,
  // between two passes of the classic engine.
  subsystems_.saves->UpdateMainThread();
  ShellSnapshot snapshot;
  const bool haveSnapshot = ReadSnapshot(&snapshot);
  classic_snapshot::AdvanceClock(frameSeconds_);
  if (resources_ != nullptr) resources_->Update();
  subsystems_.rooms->Update();
  UpdatePlatformServices(static_cast<float>(frameMs_));
  qon::ThreadManager::Instance().ReleaseFinishedThreads();
  qon::AsyncIO::Instance().ReleaseCompletedRequests();
  if (classicRunning_ && haveSnapshot && snapshot.ready) {
    subsystems_.input->OnSnapshot();
    previousClassicPictureUpdated_ = classicPictureUpdated_;
    classicPictureUpdated_ = false;
    UpdateArtBlend();
    rendering_.AdvanceSceneActors(classicTicks_, 4u * static_cast<uint32_t>(snapshot.speed));
    vrask::ClassicMessageRing::Drain(&Game::DrainMessage, this);
    CheckEndRoom();
    subsystems_.trackers->Update();
  }
  rendering_.ClearHooks();
  subsystems_.effects->Update(frameSeconds_);
  taskRoot_.Update(GetTaskMilliseconds());
  UpdateCutsceneSkip(haveSnapshot && snapshot.cutscene);
  subsystems_.input->CheckPadSequences();
  CheckSoftPause();
}

void Game::CheckSoftPause() {
  TaskStack* menus = taskRoot_.GetMenuStack();
  if (menus == nullptr) return;
  Task* open = menus->FindByName("Soft Pause Menu");
  const bool wanted = IsSoftPauseWanted();
  if ((open != nullptr) == wanted) return;
  if (wanted) {
    if (MenuTask* menu = subsystems_.tasks->CreateSoftPauseMenu(rendering_.GetMainSpriteBuffer())) {
      if (menus->Push(menu) > 0) menu->Release();  // refused: the reference is still ours
    }
  } else if (auto* softPause = dynamic_cast<SoftPauseMenuTask*>(open)) {
    softPause->RequestClose();
  }
}

// --- Classic messages ---

void Game::DrainMessage(int type, const uint8_t* payload, void* game) {
  static_cast<Game*>(game)->OnClassicGameStateMessage(type, payload);
}

void Game::OnClassicGameStateMessage(int32_t type, const uint8_t* payload) {
  TrackerService& trackers = *subsystems_.trackers;
  switch (type) {
    case vrask::kMsgRoomChange:
      trackers.OnRoomChange(payload);
      break;
    case vrask::kMsgScriptStarted:
      trackers.OnScriptStarted(payload);
      if (GameplayOverlay* overlay = taskRoot_.GetOverlay()) overlay->OnClassicEventMessage(payload);
      break;
    case vrask::kMsgVerbEvent:
      // Two words: the verb id and its state (3 highlighted).
      if (GameplayOverlay* overlay = taskRoot_.GetOverlay()) {
        overlay->OnVerbHighlight(static_cast<int32_t>(qon::LoadLE32(payload)),
                                 static_cast<int32_t>(qon::LoadLE32(payload + 4)));
      }
      break;
    case vrask::kMsgObjectPickedUp: {
      ShellSnapshot snapshot;
      ReadSnapshot(&snapshot);
      if (!classicShown_ && snapshot.room != 0 && state_ != kGameJob) subsystems_.audio->PlaySfx("UI_Pickup_01");
      trackers.OnObjectPickedUp(payload);
      break;
    }
    case vrask::kMsgNameChanged:
      trackers.OnNameChanged(payload);
      break;
    case vrask::kMsgObjectStateChanged:
      trackers.OnObjectStateChanged(payload);
      break;
    case vrask::kMsgZindleEvent:
      if (IsZindleGameActive()) trackers.OnZindleEvent(payload);
      break;
    default:
      break;
  }
  // Every message, whatever its type, goes on to the effect handlers: the type
  // word, the payload and a final 0 word, 280 bytes in all.
  uint8_t message[kMessageBytes] = {};
  const uint32_t word = static_cast<uint32_t>(type);
  for (int i = 0; i < 4; ++i) message[i] = static_cast<uint8_t>(word >> (8 * i));
  std::memcpy(message + 4, payload, vrask::kMessagePayloadBytes);
  subsystems_.effects->BroadcastMessage(message);
}
