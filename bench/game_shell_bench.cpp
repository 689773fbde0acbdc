// The game shell against bare SDL and GL, in a real window (needs a display;
// without one every benchmark is skipped):
//   - start-up: heaps, window, Init and ticks up to the first presented frame,
//     against SDL start-up, a window, its context and one swap;
//   - a frame of the classic look in the demo hall (swap interval 0, the frame
//     finished), against a minimal loop that uploads the same 320 x 200 picture
//     and draws it letterboxed.
// Compare CPU times: the ratios are the figures that matter.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "game/sdl_game.h"
#include "game/sdl_host.h"
#include "render/gl_api.h"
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

void BM_ShellClassicLookFrame(benchmark::State& state) {
  if (!PrepareProcess(state)) return;
  CountingGame game;
  if (!game.PreInit() || !HostCreateWindow() || !game.Init(HostGetWindow())) {
    state.SkipWithError("start-up failed");
    return;
  }
  game.UseManualClock();
  game.GetMutableOptions().SetRemasteredArt(0);
  for (int i = 0; i < 3000 && !(game.GetCurrentRoom() == 1 && game.IsClassicShown()); ++i) {
    game.AdvanceClock(1.0 / 60.0);
    game.Tick();
  }
  if (game.GetCurrentRoom() != 1) state.SkipWithError("the demo hall was not reached");
  SDL_GL_SetSwapInterval(0);
  for (auto _ : state) {
    game.AdvanceClock(1.0 / 60.0);
    game.Tick();
  }
  game.Shutdown();
  HostShutdown();
}
BENCHMARK(BM_ShellClassicLookFrame)->Unit(benchmark::kMicrosecond);

// The same picture with nothing around it: upload, one letterboxed quad, swap, finish.
const char* const kVertex =
    "#version 130\nin vec2 p;\nout vec2 uv;\nvoid main(){uv=vec2((p.x+1.0)*0.5*0.625,(1.0-p.y)*0.5*0.78125);"
    "gl_Position=vec4(p,0.0,1.0);}\n";
const char* const kFragment =
    "#version 130\nin vec2 uv;\nout vec4 c;\nuniform sampler2D t;\nvoid main(){c=texture(t,uv);}\n";

GLuint Compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

void BM_MinimalClassicLoop(benchmark::State& state) {
  if (!PrepareProcess(state)) return;
  SDL_Init(SDL_INIT_VIDEO);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr || glewInit() != GLEW_OK) {
    state.SkipWithError("no GL context");
    return;
  }
  SDL_GL_SetSwapInterval(0);
  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  GLuint vao = 0, vbo = 0, texture = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 512, 256, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
  std::vector<uint16_t> picture(320 * 200);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  glUseProgram(program);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 320, 200, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, picture.data());
    glViewport(0, 0, 1280, 720);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(160, 0, 960, 720);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    glFinish();
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_MinimalClassicLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
