#pragma once
// Keys and pointer motions the program's window tests push at its window.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "game/input/game_input_controller.h"
#include "game/input/host_input_events.h"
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

// SDL's virtual game controller, plugged in while the program runs and
// unplugged with the test. SDL drops a joystick's changes while none of the
// program's windows has the keyboard focus; on the display the window tests
// share (no window manager) another test's window may have it, so a test
// lets the pad through in the background before the program starts.
// Buttons: a 0, b 1, x 2, d-pad up 11, down 12, left 13, right 14; axis 0 is
// the left stick's x.
inline void LetThePadThroughInTheBackground() { SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"); }

class VirtualPad {
 public:
  VirtualPad() = default;
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  ~VirtualPad() {
    if (pad_ != nullptr) SDL_JoystickClose(pad_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
  }

  // Turns the program's pads on (its run loop does so as it starts; the
  // tests run its frames one by one) and plugs the pad in.
  ::testing::AssertionResult PlugIn() {
    if (HostGetInputController() == nullptr) return ::testing::AssertionFailure() << "no input controller";
    HostGetInputController()->SetPadsEnabled(true);
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    if (device_ < 0) return ::testing::AssertionFailure() << SDL_GetError();
    pad_ = SDL_JoystickOpen(device_);
    if (pad_ == nullptr) return ::testing::AssertionFailure() << SDL_GetError();
    return ::testing::AssertionSuccess();
  }
  void SetButton(int button, bool down) { SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0); }
  void SetAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(pad_, axis, value); }

 private:
  int device_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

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
