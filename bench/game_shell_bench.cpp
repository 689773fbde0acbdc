// The whole game shell in a real window (needs a display; without one every
// benchmark is skipped), process CPU time:
//   - start-up: heaps, window, Init and ticks up to the first presented frame,
//     against SDL start-up, a window, its context and one swap;
//   - one tick of the classic look in the demo hall (the engine's pass, the
//     frame update, composition, finish and swap at interval 0), to hold
//     against the minimal letterboxed-picture loop of classic_frame_bench.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"
#include "runtime/memory_manager.h"

namespace {

bool PrepareProcess(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY: the shell benchmarks need X");
    return false;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (chdir(ZEM_DEMO_DATA_DIR) != 0) {
    state.SkipWithError("no demo data folder");
    return false;
  }
  static const bool memoryUp = qon::MemoryManager::Instance().Initialize(64u * 1024 * 1024);
  return memoryUp;
}

class CountingGame : public SdlGame {
 public:
  CountingGame() : SdlGame(ShellSubsystems()) {}
  bool Present() override {
    ++presents;
    return SdlGame::Present();
  }
  int presents = 0;
};

void BM_ShellStartUpToFirstFrame(benchmark::State& state) {
  if (!PrepareProcess(state)) return;
  for (auto _ : state) {
    CountingGame game;
    if (!game.PreInit() || !HostCreateWindow() || !game.Init(HostGetWindow())) {
      state.SkipWithError("start-up failed");
      break;
    }
    for (int i = 0; i < 1000 && game.presents == 0; ++i) game.Tick();
    state.PauseTiming();
    game.Shutdown();
    HostShutdown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShellStartUpToFirstFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareSdlWindowToFirstSwap(benchmark::State& state) {
  if (!PrepareProcess(state)) return;
  for (auto _ : state) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
      state.SkipWithError("no GL context");
      break;
    }
    SDL_GL_SwapWindow(window);
    state.PauseTiming();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareSdlWindowToFirstSwap)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShellClassicLookTick(benchmark::State& state) {
  if (!PrepareProcess(state)) return;
  CountingGame game;
  if (!game.PreInit() || !HostCreateWindow() || !game.Init(HostGetWindow())) {
    state.SkipWithError("start-up failed");
    return;
  }
  game.UseManualClock();
  game.GetMutableOptions().SetRemasteredArt(0);
  for (int i = 0; i < 3000 && !(game.GetCurrentRoom() == 1 && game.IsClassicShown()); ++i) {
    game.AdvanceClock(1.0 / 30.0);
    game.Tick();
  }
  if (game.GetCurrentRoom() != 1) {
    state.SkipWithError("the demo hall was not reached");
  } else {
    SDL_GL_SetSwapInterval(0);
    for (auto _ : state) {
      game.AdvanceClock(1.0 / 60.0);
      game.Tick();
    }
  }
  game.Shutdown();
  HostShutdown();
}
BENCHMARK(BM_ShellClassicLookTick)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
