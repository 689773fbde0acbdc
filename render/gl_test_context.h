#pragma once
// Test helper: one hidden SDL window with the OpenGL context the renderer asks
// for (double-buffered, core profile, version 3.0), created on first use and
// kept for the test program's life. Tests that need real GL call Require():
// with a display it must succeed (a missing context fails the test); without
// DISPLAY the test is skipped.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/gl_api.h"

namespace Renderer {

class GlTestContext {
 public:
  static bool Available(std::string& error) {
    static GlTestContext& context = *new GlTestContext();
    error = context.error_;
    return context.context_ != nullptr;
  }

 private:
  GlTestContext() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("SDL_Init: ") + SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("zembrolia-test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
      error_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) error_ = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
  }
  // Never torn down: the context lives until the process ends, so the GL
  // driver is not unloaded while LeakSanitizer still has to walk its memory.
  ~GlTestContext() = default;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

// Skips without a display; fails when a display exists but GL does not come up.
#define ZEM_REQUIRE_GL()                                                           \
  do {                                                                             \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: GL tests need X";    \
    std::string gl_error_;                                                         \
    ASSERT_TRUE(::Renderer::GlTestContext::Available(gl_error_)) << gl_error_;     \
  } while (false)

}  // namespace Renderer
