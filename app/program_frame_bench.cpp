// What a frame of the program costs in the demo's hall, in the remastered look
// (the room renderer's hall composed in 1822 x 985 frame units, letterboxed in
// the window), at 1280 x 720 and 1920 x 1080:
//   - the pixels a frame draws and clears, every target counted (the scene
//     target, the point lights' targets, the frame target when the screen
//     shakes, the back buffer), against the window's visible pixels (aim: at
//     most 3x);
//   - process CPU time of a frame of the program's own run loop (events,
//     the engine's pass, composition, finish and swap at interval 0), the
//     software rasteriser's threads included, against a loop that draws one
//     textured quad over the whole window, finishes and swaps (aim: at most 4x).
// The figures are printed at the end. Needs a display; without one every
// benchmark is skipped. The program runs in the demo's data folder with a
// per-user folder of its own.
#include <SDL2/SDL.h>
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/hall_program_for_benchmarks.h"
#include "bench/cpu_time_reporter.h"
#include "game/shell/sdl_host.h"
#include "render/gl_api.h"
#include "render/pixel_counting_gl_api.h"
#include "render/render_device.h"

namespace {

std::string SizeName(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// What one counted frame drew, by size.
struct FramePixels {
  Renderer::PixelCountingGlApi::Counts total;
  std::map<GLuint, Renderer::PixelCountingGlApi::Counts> perTarget;
  std::map<GLuint, std::string> names;  // the composer's own targets by framebuffer
};
std::map<std::string, FramePixels> g_pixels;

// --- The reference: one textured quad over the window ---

GLuint Compile(GLenum kind, const char* text) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

void BM_TexturedQuadLoop(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no DISPLAY: the textured quad needs X");
    return;
  }
  // SDL's video stays up from the first run on: the program's start-up takes it over.
  static const bool video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!video) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("zembrolia-bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
  if (context == nullptr) {
    state.SkipWithError("no GL context");
    if (window != nullptr) SDL_DestroyWindow(window);
    return;
  }
  SDL_GL_SetSwapInterval(0);
  glewExperimental = GL_TRUE;
  glewInit();
  glGetError();  // GLEW's probe leaves an error behind on core contexts

  const GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER,
                                  "#version 130\nin vec2 p; out vec2 uv;\n"
                                  "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n"));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER,
                                  "#version 130\nuniform sampler2D t; in vec2 uv; out vec4 c;\n"
                                  "void main() { c = texture(t, uv); }\n"));
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  GLuint vao = 0, vbo = 0, texture = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u) | 0xFF000000u;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glUseProgram(program);
  glViewport(0, 0, width, height);
  for (auto _ : state) {
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glFinish();
    SDL_GL_SwapWindow(window);
  }
  glUseProgram(0);
  glDeleteTextures(1, &texture);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
}
// Registered before the program's frames: it has a window and context of its
// own, gone again before the program opens its window.
BENCHMARK(BM_TexturedQuadLoop)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_ProgramHallFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  std::string error;
  HallProgram* program = HallProgram::Get(&error);
  if (program == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (!program->Resize(width, height)) {
    state.SkipWithError("the window could not take the size");
    return;
  }
  for (auto _ : state) program->Frame();

  // One more frame, every draw and clear counted.
  Renderer::PixelCountingGlApi counter(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  Renderer::SetGlApi(&counter);
  program->Frame();
  Renderer::SetGlApi(nullptr);
  g_pixels[SizeName(width, height)] = {counter.Total(), counter.PerTarget(), program->TargetNames()};
  const double visible = static_cast<double>(width) * height;
  state.counters["drawn_per_visible"] = static_cast<double>(counter.Total().drawn) / visible;
  state.counters["cleared_per_visible"] = static_cast<double>(counter.Total().cleared) / visible;
}
BENCHMARK(BM_ProgramHallFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

const char* TargetName(GLuint framebuffer, const std::map<GLuint, std::string>& names) {
  if (framebuffer == 0) return "back buffer";
  const auto found = names.find(framebuffer);
  return found != names.end() ? found->second.c_str() : "lighting";
}

void PrintFigures(const CpuTimeReporter& reporter) {
  for (const auto& [size, pixels] : g_pixels) {
    const size_t x = size.find('x');
    const double visible = std::stod(size.substr(0, x)) * std::stod(size.substr(x + 1));
    const double drawn = static_cast<double>(pixels.total.drawn), cleared = static_cast<double>(pixels.total.cleared);
    std::printf("%s: a frame draws %.2f Mpx and clears %.2f Mpx: %.2f x the window's %.2f Mpx (aim <= 3; "
                "draws alone %.2f x)\n",
                size.c_str(), drawn / 1e6, cleared / 1e6, (drawn + cleared) / visible, visible / 1e6,
                drawn / visible);
    for (const auto& [framebuffer, counts] : pixels.perTarget) {
      std::printf("    %-12s %4ux%-4u %3u draws %.2f Mpx, %u clears %.2f Mpx\n", TargetName(framebuffer, pixels.names),
                  counts.width, counts.height, counts.draws, static_cast<double>(counts.drawn) / 1e6, counts.clears,
                  static_cast<double>(counts.cleared) / 1e6);
    }
    std::string frameRun = "BM_ProgramHallFrame/" + size.substr(0, x) + "/" + size.substr(x + 1) + "/process_time";
    std::string quadRun = "BM_TexturedQuadLoop/" + size.substr(0, x) + "/" + size.substr(x + 1) + "/process_time";
    double ratio = 0.0;
    if (reporter.Ratio(frameRun, quadRun, &ratio)) {
      std::printf("%s: frame CPU time / one textured full-window quad: %.2f (aim <= 4)\n", size.c_str(), ratio);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The program's settings go to a per-user folder of the run's own.
  char userRoot[] = "/tmp/zem_program_frame_XXXXXX";
  if (mkdtemp(userRoot) == nullptr) {
    std::perror("program_frame_bench: no per-user folder");
    return 1;
  }
  setenv("XDG_DATA_HOME", userRoot, 1);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintFigures(reporter);
  HallProgram::End();
  benchmark::Shutdown();
  std::filesystem::remove_all(userRoot);
  return 0;
}
