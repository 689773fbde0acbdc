// One frame of the classic look as the game composes it (classic picture
// upload, the whole composition through the scene and frame targets, finish,
// swap) against a minimal SDL/GL loop that uploads the same picture and draws it
// letterboxed as one textured quad. Both swap with interval 0 and finish the
// frame. CPU time covers the whole process (the software rasteriser's threads
// too). Needs a display; without one both benchmarks are skipped.
#include <SDL2/SDL.h>
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_gl_window.h"
#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/game_rendering.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "twodee/twodee_resources.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<uint16_t> ClassicPicture() {
  std::vector<uint16_t> picture(320 * 200);
  // The product is unsigned and wraps at 32 bits, and its upper half becomes the pixel. Index 0
  // gives 0, 1 gives 0x9E37 and 2 gives 0x3C6E, so neighbouring pixels differ widely yet every run
  // gets the same picture.
  for (int i = 0; i < 320 * 200; ++i) picture[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  return picture;
}

void BM_GameClassicLookFrame(benchmark::State& state) {
  SDL_Window* window = BenchGlWindow::Open(state, kWidth, kHeight, true);
  if (window == nullptr) return;
  char previous[PATH_MAX];
  // The working folder belongs to the whole process, so the old one is saved before the change and
  // restored at the end. If getcwd fails, chdir is not tried.
  if (!getcwd(previous, sizeof(previous)) || chdir(ZEM_ASSET_DIR) != 0) {
    state.SkipWithError("no asset folder");
    return;
  }
  qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  Renderer::SetGlApi(nullptr);
  Renderer::ResetRenderState();
  Renderer::ResetDevice();
  {
    // This scope destroys the rendering, the host and the manager, in that order, before the
    // device is reset and the file system shut down below.
    qon::ResourceManager manager(nullptr);
    FakeGameHost host;
    host.classicRunning = true;
    host.ShowClassicLook();
    GameRendering rendering;
    // Default resources load only after Init succeeds. On failure the timed loop is skipped, but
    // the teardown after it still runs.
    if (!rendering.Init(&host, &manager) || !Renderer::LoadDefaultResources()) {
      state.SkipWithError("composition did not start");
    } else {
      rendering.CreateScene(qon::ResourceHandle(), nullptr);
      const std::vector<uint16_t> picture = ClassicPicture();
      for (auto _ : state) {
        rendering.UploadClassicPicture(picture.data());
        // A fixed step gives the composition the same elapsed time each frame, however fast the
        // loop really runs.
        rendering.RenderFrame(1.0f / 60.0f);
        Renderer::Finish();
        SDL_GL_SwapWindow(window);
      }
    }
    rendering.Shutdown();
    Renderer::ReleaseRenderResources();
    TwoDee::ReleaseResourceManager();
    manager.Update();
    manager.Shutdown();
  }
  Renderer::ResetRenderState();
  Renderer::ResetDevice();
  qon::FileSystem::Instance().Shutdown();
  if (chdir(previous) != 0) state.SkipWithError("could not return to the working folder");
}
BENCHMARK(BM_GameClassicLookFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_MinimalLetterboxedPictureLoop(benchmark::State& state) {
  // The last argument loads GLEW, without which the GL calls below would have no function
  // pointers. The window and context are shared with the other benchmark.
  SDL_Window* window = BenchGlWindow::Open(state, kWidth, kHeight, true, true);
  if (window == nullptr) return;
  const GLuint program = glCreateProgram();
  // The picture fills only part of its 512x256 texture: at p.x = 1, u is 0.625 (320/512), and at
  // p.y = -1, v is 0.78125 (200/256). Flipping y puts the first row at the top. Scaling x by 0.75
  // makes the quad 960 of 1280 pixels wide, which is 4:3 at height 720, with bars of 160 on each
  // side.
  glAttachShader(program, CompileBenchShader(GL_VERTEX_SHADER,
                                              "#version 130\nin vec2 p; out vec2 uv;\n"
                                              "void main() { uv = vec2((p.x + 1.0) * 0.3125, (1.0 - p.y) * 0.390625);\n"
                                              "  gl_Position = vec4(p.x * 0.75, p.y, 0.0, 1.0); }\n"));
  glAttachShader(program, CompileBenchShader(GL_FRAGMENT_SHADER,
                                              "#version 130\nuniform sampler2D t; in vec2 uv; out vec4 c;\n"
                                              "void main() { c = texture(t, uv); }\n"));
  // Attribute locations are fixed at link time, so this has to come before glLinkProgram. It ties
  // p to index 0, which the vertex array setup uses.
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  GLuint vao = 0, vbo = 0, texture = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  // Two triangles of three x, y corners each, covering -1 to 1 on both axes; the vertex shader
  // does the narrowing.
  const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Allocates storage without contents; each frame then replaces just the 320x200 corner that the
  // shader samples.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 512, 256, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
  // The default minifying filter expects mipmaps. None are made here, so without this the texture
  // would be incomplete and the picture would not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glUseProgram(program);
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  const std::vector<uint16_t> picture = ClassicPicture();
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 320, 200, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, picture.data());
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // Waits for the drawing to complete, so its cost falls within the iteration that issued it.
    glFinish();
    SDL_GL_SwapWindow(window);
  }
  // A program in use is only marked for deletion. Unbinding it first lets glDeleteProgram free it
  // now, which matters because the context lives on.
  glUseProgram(0);
  glDeleteTextures(1, &texture);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
}
BENCHMARK(BM_MinimalLetterboxedPictureLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
