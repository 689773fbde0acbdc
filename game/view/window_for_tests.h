#pragma once
// Test helper: one shown 1280 x 720 SDL window with the OpenGL 3.0 core context
// the game asks for, made on first use and kept for the test program's life
// (a hidden window's back buffer need not hold pixels). Without DISPLAY the
// test is skipped; with one, a window that does not come up fails it.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/gl_api.h"

class WindowForTests {
 public:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  static bool Available(std::string& error) {
    static WindowForTests& window = *new WindowForTests();
    error = window.error_;
    return window.context_ != nullptr;
  }

  // The bound framebuffer's pixels, RGBA, rows from the bottom (GL order).
  static std::vector<uint8_t> ReadPixels() {
    std::vector<uint8_t> pixels(size_t{kWidth} * kHeight * 4);
    Renderer::Gl().ReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

 private:
  WindowForTests() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("SDL_InitSubSystem: ") + SDL_GetError();
      return;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("zembrolia-game-test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window_) {
      error_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) error_ = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
  }
  ~WindowForTests() = default;  // kept until the process ends, as the GL driver wants

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

#define ZEM_REQUIRE_WINDOW()                                                        \
  do {                                                                              \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: window tests need X"; \
    std::string window_error_;                                                      \
    ASSERT_TRUE(WindowForTests::Available(window_error_)) << window_error_;         \
  } while (false)
