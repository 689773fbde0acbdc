#pragma once
// A run of the whole program whose run loop is a test's script, for the
// window tests that start the program twice (the second run finds what the
// first left behind), with what such a run needs: the user's closing of the
// window.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/program_window_fixture_for_tests.h"
#include "game/services/shell_services.h"
#include "game/shell/program_entry.h"
#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"

// --- Pushed input ---

inline void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

inline void PushClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(HostGetWindow());
  Push(event);
}

// The program's Game whose run loop is a test's script; RunGame drives it
// through the program's own entry sequence, SDL's start and end included.
class ScriptedRun : public SdlGame {
 public:
  ScriptedRun(ShellSubsystems subsystems, std::function<void(ScriptedRun&)> script)
      : SdlGame(std::move(subsystems)), script_(std::move(script)) {}
  void Run() override { script_(*this); }
  // Frames of the run loop on the real clock until the predicate holds; false after `limit`.
  bool RunUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) {
      g_nowMs += 33;
      RunFrame();
    }
    return done();
  }
  // The user closes the window; the run loop ends.
  void Close() {
    PushClose();
    SdlGame::Run();
  }

 private:
  std::function<void(ScriptedRun&)> script_;
};

