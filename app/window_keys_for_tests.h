#pragma once
// Keys and pointer motions the program's window tests push at its window.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "game/shell/sdl_host.h"

// The pointer motions a test pushes come from this mouse. Window tests share
// one X display, and its one pointer is moved by the other tests' programs
// too (each warps it to its own cursor): only the test's own motions may
// reach the program, or its cursor would jump to where another program put
// the pointer.
constexpr Uint32 kTestMouse = 0x7E57;
inline int OnlyTheTestsMotions(void*, SDL_Event* event) {
  return event->type == SDL_MOUSEMOTION && event->motion.which != kTestMouse ? 0 : 1;
}

// One press and release of a key in the program's window.
inline void PushKey(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  SDL_Event event{};
  event.key.windowID = SDL_GetWindowID(HostGetWindow());
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The pointer moves over the window from one window point to another in
// `steps` steps, as a mouse moves it: under X every step is a motion of its
// own, all of them queued before the program's next frame. (Pushed rather
// than warped through the X server: window tests share one display, and the
// pointer would go to whichever window lies on top.)
inline void MovePointer(SDL_Point from, SDL_Point to, int steps) {
  SDL_Point at = from;
  for (int i = 1; i <= steps; ++i) {
    const SDL_Point next{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(HostGetWindow());
    event.motion.which = kTestMouse;
    event.motion.x = next.x;
    event.motion.y = next.y;
    event.motion.xrel = next.x - at.x;
    event.motion.yrel = next.y - at.y;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    at = next;
  }
}

// A pointer button at window point `at`: down and up (the left one unless said).
inline void ClickAt(SDL_Point at, uint8_t button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.windowID = SDL_GetWindowID(HostGetWindow());
  event.button.button = button;
  event.button.state = SDL_PRESSED;
  event.button.clicks = 1;
  event.button.x = at.x;
  event.button.y = at.y;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  event.type = SDL_MOUSEBUTTONUP;
  event.button.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Frames with a little real time between them, for the save worker's own
// clock, until done or the seconds run out; whether done.
inline bool PlayInRealTimeUntil(const std::function<void()>& play, const std::function<bool()>& done, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) {
    play();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}
