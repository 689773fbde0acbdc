// One pass of the host's event pump plus the input controller's frame update,
// with 64 events waiting in SDL's queue (keys, mouse motion, buttons, wheel),
// against a bare SDL_PollEvent loop draining the same 64 events. The ratio of
// CPU times is printed at the end (aim: 2 or less).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/cpu_time_reporter.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"
#include "runtime/memory_manager.h"

namespace {

// A running Game with gameplay on and nothing open.
class QuietHost : public InputControllerHost {
 public:
  int32_t GetGameState() override { return 4; }
  uint32_t GetFrameMilliseconds() override { return 16; }
  float GetFrameSeconds() override { return 1.0f / 60.0f; }
  bool IsGameplayActive() override { return true; }
  bool IsGameplayInputAllowed() override { return true; }
  bool IsClassicFiberWaiting() override { return false; }
  bool IsZindleGameActive() override { return false; }
  bool IsClassicShown() override { return false; }
  int32_t GetUserState() override { return 0; }
  ClassicInputFacts GetClassicFacts() override { return ClassicInputFacts(); }
  // The comma operator makes the loop fill both arrays. With both origins at 0, the numbers read
  // the same as two corners or as a corner and a size: 1280 / 320 = 4 across and 720 / 200 = 3.6
  // down.
  void GetClassicViewMapping(float screen[4], float classic[4]) override {
    const float s[4] = {0, 0, 1280, 720}, c[4] = {0, 0, 320, 200};
    for (int i = 0; i < 4; ++i) screen[i] = s[i], classic[i] = c[i];
  }
  float GetClassicCameraLead() override { return 0.0f; }
  GameplayOverlay* GetOverlay() override { return nullptr; }
  bool IsMainMenuOpen() override { return false; }
  bool IsPausingMenuOpen() override { return false; }
  bool IsDialogShowing() override { return false; }
  bool HasMenuTask(const char*) override { return false; }
  void SendBack(int32_t) override {}
  void SetArtMode(bool) override {}
  void RequestTitleCrossFade() override {}
  void SetOverlayStyle(int32_t) override {}
  void SetPointerPosition(float, float, bool) override {}
  void SkipCutscene() override {}
  void SetSkipButtonHeld(bool) override {}
  bool IsSkipReady() override { return false; }
  bool IsEndRoom() override { return false; }
  bool IsCommentaryPlaying() override { return false; }
  void PostClassicKey(int32_t) override {}
  void ToggleFullscreen() override {}
};

// SDL's events and controllers, and a Game whose input is the controller.
struct Setup {
  Setup() {
    // PushEvents posts to SDL's queue, so the event subsystem has to be up before either benchmark
    // loop starts.
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    qon::MemoryManager::Instance().Initialize(16u * 1024 * 1024);
    auto controller = std::make_unique<GameInputController>(&host);
    // The plain pointer is taken before ownership moves through the subsystems into SdlGame,
    // because the move leaves controller null. It stays good for as long as the controller object
    // lives.
    input = controller.get();
    ShellSubsystems subsystems;
    subsystems.input = std::move(controller);
    game = std::make_unique<SdlGame>(std::move(subsystems));
    input->Init();
    input->SetPadsEnabled(true);
  }
  // The controller is given the address of this member, so the host has to outlive it. Being
  // declared first, it exists before the constructor body runs.
  QuietHost host;
  GameInputController* input = nullptr;
  std::unique_ptr<SdlGame> game;
};

// Whichever benchmark runs first builds the setup and the other reuses it, so either may run alone
// under a filter.
Setup& TheSetup() {
  static Setup* setup = new Setup();  // kept for the process
  return *setup;
}

// Queues eight groups of eight: a key down and up, three motions, a button down and up, and one
// wheel step. For example, i = 18 gives 18 % 8 = 2, a motion to (118, 182), and i = 21 gives a
// button press at (121, 179).
void PushEvents() {
  static const SDL_Keycode kKeys[] = {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, 'c', 'g', SDLK_TAB, '5'};
  for (int i = 0; i < 64; ++i) {
    SDL_Event event{};
    switch (i % 8) {
      case 0:
      case 1:
        event.type = i % 8 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        // The index depends on the group, not the event, so the down and up of one group name the
        // same key: i = 8 and i = 9 both use SDLK_RIGHT.
        event.key.keysym.sym = kKeys[(i / 8) % 8];
        break;
      case 2:
      case 3:
      case 4:
        event.type = SDL_MOUSEMOTION;
        event.motion.x = 100 + i, event.motion.y = 200 - i;
        break;
      case 5:
      case 6:
        event.type = i % 8 == 5 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 100 + i, event.button.y = 200 - i;
        break;
      default:
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = 1;
        break;
    }
    // SDL copies the event into its queue, so the local may go out of scope on the next turn.
    SDL_PushEvent(&event);
  }
}

void BM_PumpAndControllerUpdate(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state) {
    // Filling the queue is kept off the clock, so what is timed is the pump and the update.
    state.PauseTiming();
    PushEvents();
    state.ResumeTiming();
    benchmark::DoNotOptimize(HostPumpEvents());
    setup.input->Update(1.0f / 60.0f);
  }
}
BENCHMARK(BM_PumpAndControllerUpdate);

void BM_BarePollLoop(benchmark::State& state) {
  // Called for its side effect: SDL has to be initialized before events can be pushed and polled.
  TheSetup();
  for (auto _ : state) {
    state.PauseTiming();
    PushEvents();
    state.ResumeTiming();
    // SDL_PollEvent returns 0 once the queue is empty, so an iteration leaves no events behind for
    // the next.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) benchmark::DoNotOptimize(event);
  }
}
BENCHMARK(BM_BarePollLoop);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0;
  // Both strings must match the function names that BENCHMARK registers. Without a ratio, nothing
  // is printed and the exit code is still 0.
  if (reporter.Ratio("BM_PumpAndControllerUpdate", "BM_BarePollLoop", &ratio)) {
    std::printf("pump and controller update / bare poll loop: %.2fx (aim 2x or less)\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
