#pragma once
// The program playing the demo's hall, for the benchmarks that measure its
// frame or a part of it: the program's own wiring and data in a real window,
// driven by a manual clock. Started on first use in the demo's data folder;
// the caller gives the process a per-user folder of its own first.

#include <SDL2/SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "app/program_wiring.h"
#include "app/title_keys_for_tests.h"
#include "game/input/window_settings.h"
#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"
#include "render/render_device.h"
#include "render/rnative_render_target.h"
#include "runtime/memory_manager.h"

class HallProgram {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // The program, started on first use and playing in the hall; null (with
  // the reason) when it could not get there.
  static HallProgram* Get(std::string* error) {
    if (instance_ == nullptr) instance_ = new HallProgram();
    *error = instance_->error_;
    return instance_->error_.empty() ? instance_ : nullptr;
  }

  // The Game shut down and deleted as the program ends it; the window and the
  // GL driver stay until the process ends. Without it the process hangs at
  // exit joining the Game's worker threads.
  static void End() {
    if (instance_ == nullptr || instance_->game_ == nullptr) return;
    SdlGame& game = *instance_->game_;
    if (instance_->initialised_) {
      for (int i = 0; i < 300 && game.GetState() == kGameJob; ++i) game.Tick();
      game.Shutdown();
    }
    instance_->game_.reset();
  }

  // The window at `width` x `height`, the Game told as when the user resizes it.
  bool Resize(int width, int height) {
    SDL_SetWindowSize(HostGetWindow(), width, height);
    for (int i = 0; i < 30; ++i) {
      Frame(1.0 / 30.0);
      if (static_cast<int>(Renderer::GetViewportWidth()) == width &&
          static_cast<int>(Renderer::GetViewportHeight()) == height) {
        return true;
      }
    }
    return false;
  }

  void Frame(double seconds = kFrameSeconds) {
    game_->AdvanceClock(seconds);
    game_->RunFrame();
  }

  SdlGame& Game() { return *game_; }

  // The framebuffers of the composer's scene and frame targets, by name.
  std::map<GLuint, std::string> TargetNames() const {
    std::map<GLuint, std::string> names;
    const auto add = [&](const qon::ResourceHandle& handle, const char* name) {
      if (auto* target = static_cast<Renderer::RNativeRenderTarget*>(handle.GetIfReady())) {
        for (const Renderer::RenderTargetHalf& half : target->Record().halves) names[half.framebuffer] = name;
      }
    };
    add(game_->GetRendering().GetSceneTarget(), "scene target");
    add(game_->GetRendering().GetFrameTarget(), "frame target");
    return names;
  }

  // A key pressed and let go, as the window would report it.
  static void PushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.key.windowID = SDL_GetWindowID(HostGetWindow());
    event.key.keysym.sym = key;
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
  }

 private:
  static constexpr int kStartWidth = 640;  // small while the program plays up to the hall
  static constexpr int kStartHeight = 360;

  HallProgram() {
    if (std::getenv("DISPLAY") == nullptr) {
      error_ = "no DISPLAY: the program's frame needs X";
      return;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(ZEM_DEMO_DATA_DIR) != 0) {
      error_ = "no demo data folder";
      return;
    }
    HostWriteSettings({kStartWidth, kStartHeight, WindowSettings::kCentred, WindowSettings::kCentred, 0, 0});
    static const bool memoryUp = qon::MemoryManager::Instance().Initialize(64u * 1024 * 1024);
    if (!memoryUp) {
      error_ = "no memory";
      return;
    }
    game_ = std::make_unique<SdlGame>(std::move(wiring_.MakeSetup().subsystems));
    if (!game_->PreInit() || !HostCreateWindow() || !(initialised_ = game_->Init(HostGetWindow()))) {
      error_ = "the program did not start";
      return;
    }
    game_->UseManualClock();
    // Splash and title (Return every tenth frame while the title waits for
    // one: "new game" and its questions), then the hall's data: the
    // remastered look once it has settled.
    for (int i = 0; i < 3000 && !InTheHall(); ++i) {
      if (i % 10 == 0 && IsTitleWaitingForReturn(&game_->GetTaskRootRef(), false)) PushKey(SDLK_RETURN);
      Frame(1.0 / 30.0);
    }
    if (!InTheHall() || !game_->GetRendering().GetScene() ||
        game_->GetRendering().GetScene()->GetRoomScene() == nullptr) {
      error_ = "the hall was not reached in the remastered look";
      return;
    }
    for (int i = 0; i < 30; ++i) Frame(1.0 / 30.0);  // the ego walks in
    SDL_GL_SetSwapInterval(0);
  }
  // Never deleted: the GL driver stays loaded until the process ends.
  ~HallProgram() = default;

  bool InTheHall() const {
    return game_->GetCurrentRoom() == 1 && !game_->IsArtBlendRunning() && !game_->IsClassicShown() &&
           game_->GetState() == kGameRunning;
  }

  static inline HallProgram* instance_ = nullptr;
  ProgramWiring wiring_;
  std::unique_ptr<SdlGame> game_;
  bool initialised_ = false;
  std::string error_;
};
