#pragma once
// The window of a benchmark that draws: one SDL window with the OpenGL
// context the renderer asks for (double-buffered, core profile, version 3.0,
// swap interval 0), made on first use and kept for the program's life. The
// first request's size and visibility hold. Without a display, or when GL does
// not come up, the benchmark is skipped with the reason.
#include <SDL2/SDL.h>
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

class BenchGlWindow {
 public:
  // The window, or null after skipping `state`. `directGl`: the benchmark
  // calls GL itself, so GLEW is loaded.
  static SDL_Window* Open(benchmark::State& state, int width, int height, bool shown, bool directGl = false) {
    static BenchGlWindow& window = *new BenchGlWindow(width, height, shown);
    if (window.context_ == nullptr) {
      state.SkipWithError(window.error_.c_str());
      return nullptr;
    }
    if (directGl) {
      glewExperimental = GL_TRUE;
      glewInit();
      glGetError();  // GLEW's probe leaves an error behind on core contexts
    }
    return window.window_;
  }

 private:
  BenchGlWindow(int width, int height, bool shown) {
    if (!std::getenv("DISPLAY")) {
      error_ = "no DISPLAY";
      return;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("zembrolia-bench", 0, 0, width, height,
                               SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      error_ = SDL_GetError();
      return;
    }
    SDL_GL_SetSwapInterval(0);
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

// A shader of `kind` compiled from `text` (a benchmark's own hand-written GL).
inline GLuint CompileBenchShader(GLenum kind, const char* text) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}
