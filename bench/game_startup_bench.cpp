// Start-up of the game shell against bare SDL, in a real window (needs a
// display; without one both benchmarks are skipped): heaps, window, Init and
// ticks up to the first presented frame, against SDL start-up, a window, its
// context and one swap. Compare CPU times: the ratio is the figure that matters.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include "game/sdl_game.h"
#include "game/sdl_host.h"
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
BENCHMARK(BM_ShellStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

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
BENCHMARK(BM_BareSdlWindowToFirstSwap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
