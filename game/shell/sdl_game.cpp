#include "game/shell/sdl_game.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "classic/engine/main_loop.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/task_stack.h"
#include "game/view/loading_indicator.h"
#include "render/render_device.h"
#include "runtime/fixed_string.h"
#include "runtime/format.h"
#include "runtime/memory_manager.h"

SdlGame::SdlGame(ShellSubsystems subsystems, const GameHeapSizes& heaps) : Game(std::move(subsystems), heaps) {}

SdlGame::~SdlGame() {
  displayChanged_.Clear();
  subscribed_ = nullptr;
  qon::MemoryManager& memory = qon::MemoryManager::Instance();
  if (memory.GetHeapById(vrask::kClassicHeapId) == &classicHeap_) memory.RegisterHeap(vrask::kClassicHeapId, nullptr);
  for (qon::Heap* heap : {&classicHeap_, &localizationHeap_, &resourceHeap_, &ioHeap_}) {
    if (heap->IsInitialized()) heap->Shutdown();
  }
}

// --- Run loop ---

void SdlGame::Run() {
  Subsystems().input->SetPadsEnabled(true);
  quit_ = false;
  SetRestWhenStill(true);
  pacer_.SetRefreshRate(HostGetRefreshRate());
  while (!quit_) RunPass();
  SetRestWhenStill(false);
}

void SdlGame::RunFrame() {
  while (!quit_ && HostPumpEvents()) {
  }
  if (quit_) return;
  SetWindowShown(HostIsWindowShown());
  Subsystems().input->Update(GetFrameSeconds());
  presented_ = false;
  if (!Tick()) quit_ = true;
}

void SdlGame::RunPass() {
  RunFrame();
  WaitForNextFrame();
}

void SdlGame::Rest(double seconds) { HostWaitForEvent(seconds); }

void SdlGame::WaitForNextFrame() {
  // While a job runs (loading frames) the loop goes on at once.
  if (quit_ || (GetState() != kGameRunning && GetState() != kGameMenus)) return;
  if (presented_) {
    const double wait = pacer_.WaitAfterPresent(swapSeconds_, presentedAt_);
    if (wait > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
  } else if (IsResting()) {
    // Nothing to draw: wait for input or the next check. The wait ends at a
    // fixed time after the frame's time was measured, however long the
    // frame's work took: a longer pass would be cut to the frame time's cap
    // and the game's clock would fall behind the real time.
    const double wait = kRestingCheckSeconds - GetSecondsIntoFrame();
    if (wait > 0.0) Rest(wait);
  }
}

// --- Heaps ---

bool SdlGame::CreateHeaps() {
  qon::MemoryManager& memory = qon::MemoryManager::Instance();
  qon::Heap* global = memory.GetGlobalHeap();
  // "Global" keeps its region for the life of the process: a later Game (a
  // restart, a test) finds it there.
  if (global->GetRegionCount() == 0 &&
      !global->AddRegion(heapSizes_.globalRegion, qon::AllocOptions::Default(), false)) {
    return false;
  }
  ioHeap_.Initialize("IO", heapSizes_.io, 0, global);
  resourceHeap_.Initialize("Resource Manager", heapSizes_.resourceManager, 0, global);
  return localizationHeap_.Initialize("Localization", heapSizes_.localization, 0, global);
}

bool SdlGame::CreateClassicHeap() {
  qon::MemoryManager& memory = qon::MemoryManager::Instance();
  if (!classicHeap_.Initialize("Vrask", heapSizes_.classic, 0, memory.GetGlobalHeap())) return false;
  if (!memory.RegisterHeap(vrask::kClassicHeapId, &classicHeap_)) return false;
  vrask::vraskState().quit = false;
  return true;
}

bool SdlGame::ReleaseClassicHeap() {
  // The engine's record lets go of its blocks before they all go at once.
  vrask::resetWholeEngine();
  if (classicHeap_.IsInitialized()) classicHeap_.ReleaseAll();
  classic_snapshot::Reset();
  return true;
}

// --- Platform services ---

bool SdlGame::CreatePlatformServices() {
  ShellSubsystems& s = Subsystems();
  if (!s.platform->Create(7)) return false;
  s.trackers->Init();
  if (!s.saves->Create()) return false;
  SetUserState(0);
  return true;
}

void SdlGame::DestroyPlatformServices() {
  Subsystems().saves->Destroy();
  Subsystems().platform->Destroy();
}

void SdlGame::UpdatePlatformServices(float milliseconds) { Subsystems().platform->Update(milliseconds); }

// --- Display ---

void SdlGame::ToggleFullscreen() {
  const bool want = !Renderer::IsFullscreen();
  HostSetFullscreen(want);
  if (!Renderer::SetFullscreen(want)) {
    Renderer::SetFullscreen(false);
    HostSetFullscreen(false);
  }
  AfterFullscreenToggle();
}

void SdlGame::ReapplyDisplay() {
  if (Renderer::IsFullscreen() || GetState() == kGameFrameFailed) {
    Renderer::SetFullscreen(Renderer::IsFullscreen());
    RaiseDisplayChanged();
  }
  Subsystems().input->SetPadsEnabled(true);
}

void SdlGame::SubscribeDisplayChanged() {
  if (subscribed_ != nullptr) return;  // one handler: a second one would only repeat the work
  subscribed_ = displayChanged_.Subscribe(this, &SdlGame::OnDisplayChanged);
}

void SdlGame::UnsubscribeDisplayChanged() {
  if (subscribed_ == nullptr) return;
  displayChanged_.RemoveFromChain(subscribed_);
  subscribed_ = nullptr;
}

void SdlGame::OnDisplayChanged() {
  if (subscribed_ == nullptr) return;
  ReleaseFonts();
  LoadFonts();
  GetRendering().CreateFrameTarget();
  if (LoadingIndicator* indicator = GetRendering().GetLoadingIndicator()) indicator->Refresh();
}

bool SdlGame::Present() {
  const auto start = std::chrono::steady_clock::now();
  HostPresent();
  const auto end = std::chrono::steady_clock::now();
  swapSeconds_ = std::chrono::duration<double>(end - start).count();
  presentedAt_ = std::chrono::duration<double>(end.time_since_epoch()).count();
  presented_ = true;
  return true;
}

// --- Pointer ---

void SdlGame::SetPointerVisible(bool forced, bool forcedToo) {
  bool visible = forced || forcedToo;
  GameTask* root = GetTaskRoot();
  if (!visible && root != nullptr) {
    if (root->IsMessageBoxOpen()) {
      visible = true;
    } else if (root->IsMainMenuOpen() || root->IsPausingMenuOpen() || root->IsControlsMenuOpen()) {
      visible = !root->IsCreditsMenuOpen();
    }
  }
  pointerVisible_ = visible ? 1 : 0;
  HostShowCursor(visible);
}

void SdlGame::SetMouseCaptured(bool capture) {
  HostSetRelativeMouse(capture);
  if (capture) {
    SDL_GetMouseState(&savedPointer_[0], &savedPointer_[1]);
    pointerSaved_ = true;
  } else if (pointerSaved_) {
    if (pointerInWindow_ && HostGetWindow() != nullptr) {
      SDL_WarpMouseInWindow(HostGetWindow(), savedPointer_[0], savedPointer_[1]);
    }
    pointerSaved_ = false;
  }
}

void SdlGame::SetPointerPosition(float* x, float* y, bool force) {
  if (!pointerInWindow_) return;
  HostScalePointer(x, y);
  const int32_t ix = static_cast<int32_t>(*x), iy = static_cast<int32_t>(*y);
  if (force) {
    if (HostGetWindow() != nullptr) SDL_WarpMouseInWindow(HostGetWindow(), ix, iy);
  } else {
    HostWarpMouse(ix, iy);
  }
}

void SdlGame::OnMouseEnter(bool entered) {
  if (GetState() == kGameRunning && entered) pointerInWindow_ = true;
}

void SdlGame::OnFocusChanged(bool gained) {
  if (GetState() != kGameRunning) return;
  if (gained) {
    ReapplyDisplay();
  } else {
    OnFocusLost();
  }
}

// --- The fatal start-up box ---

void SdlGame::QuitFromMessageBox() {
  if (Game* game = Game::Get()) game->Quit();
}

void SdlGame::ShowFatalStartupError(const char* key) {
  if (fatalShown_) return;  // the first failure's box stays the one shown
  // The pointer goes back to the player: out of fullscreen and its grab, out
  // of relative mode, visible.
  if (Renderer::IsFullscreen()) ToggleFullscreen();
  SetMouseCaptured(false);
  SetPointerVisible(true, true);
  if (!Subsystems().localization->IsLoaded()) {
    // Shown once the text tables were tried; later keys are dropped meanwhile.
    if (pendingFatal_ == nullptr) pendingFatal_ = key;
    return;
  }
  // Without the tables the box says it in the program's own English. The
  // file at fault, when there is one, has a line of its own in a player's
  // words (stderr has the technical detail).
  qon::FixedString<512> text;
  std::string file;
  if (GetFailedFile()[0] != 0) {
    const char* words = nullptr;
    switch (GetFailedFault()) {
      case FileFault::kMissing:
        words = LookupText("MENU_FILE_MISSING");
        break;
      case FileFault::kCutShort:
        words = LookupText("MENU_FILE_CUT_SHORT");
        break;
      case FileFault::kDamaged:
      case FileFault::kInData:
        words = LookupText("MENU_FILE_DAMAGED");
        break;
      case FileFault::kUnreadable:
      case FileFault::kUnreadableInData:
        words = LookupText("MENU_FILE_UNREADABLE");
        break;
      case FileFault::kMemberMissing:
        words = LookupText("MENU_FILE_MISSING");
        break;
      case FileFault::kNoDescriptors:  // the reason says it: the file is only named
      case FileFault::kNone:
        break;
    }
    // A member the archive lacks is named with it: the archive is whole. So is
    // one that could not be opened.
    const bool namesMember = GetFailedFault() == FileFault::kMemberMissing || GetFailedFault() == FileFault::kNoDescriptors;
    const std::string member = namesMember && GetFailedMember()[0] != 0
                                   ? std::string(": ") + GetFailedMember()
                                   : std::string();
    file = std::string("(") + GetFailedFile() + member + (words != nullptr ? ": " : "") + (words != nullptr ? words : "") +
           ")\n";
  }
  qon::Format(text, "{0}\n{1} {2}\n{3}{4}", LookupText("MENU_FAIL_MIN_REQ"), LookupText("MENU_ERR_CODE"),
              LookupText(key), file.c_str(), LookupText("MENU_APP_EXIT_NOW"));
  std::strncpy(fatalText_, text.CStr(), sizeof(fatalText_) - 1);
  MessageBoxRequest box;
  box.text = fatalText_;
  box.kind = MessageBoxRequest::kOk;
  box.first = &SdlGame::QuitFromMessageBox;
  box.anyAnswer = true;  // the player can only acknowledge it
  box.alone = true;
  GetTaskRootRef().ShowMessageBox(box);
  GetTaskRootRef().ActivateMenus();
  fatalShown_ = true;
}
