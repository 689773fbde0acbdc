#pragma once
// The fixture the program's window tests share: the Game with everything
// ProgramWiring hands it runs its own frame loop in a window of the test's
// size (under Xvfb), 1/30 s a frame on the test clock, and the player's keys
// and clicks go in through SDL's queue.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_wiring.h"
#include "app/title_keys_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "game/input/window_settings.h"
#include "game/shell/game_test_support.h"
#include "runtime/countdown_timer.h"

inline constexpr double kFrameSeconds = 1.0 / 30.0;
// While the title picture shows, a frame takes a quarter of a second, as on a
// machine that stalls: the menus' clock takes frames of up to a second, so the
// title goes through its fade-in, hold and fade-out in 16 frames instead of
// 113, each drawn whole at the test's size. A test about the title says so
// (TitleInLongFrames).
inline constexpr double kTitleFrameSeconds = 0.25;

// The key-down gap and the other countdowns follow the test clock.
inline uint32_t g_nowMs = 1000;
inline uint32_t TestNowMs() { return g_nowMs; }

class ProgramWindowTest : public GameWindowTest {
 protected:
  ProgramWindowTest(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    GameWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(HostWriteSettings({width_, height_, WindowSettings::kCentred, WindowSettings::kCentred, 0, 0}));
    qon::CountdownTimer::SetClockForTesting(&TestNowMs);
  }
  void TearDown() override {
    GameWindowTest::TearDown();
    qon::CountdownTimer::SetClockForTesting(nullptr);
  }

  ::testing::AssertionResult StartProgram() { return StartProgram(wiring_.MakeSetup()); }
  ::testing::AssertionResult StartProgram(ProgramSetup setup) {
    ::testing::AssertionResult started = Start(std::move(setup.subsystems));
    SDL_SetEventFilter(&OnlyTheTestsMotions, nullptr);
    return started;
  }

  // Whether Return is pressed every tenth frame while the title waits for
  // one: it chooses "new game" and answers the questions.
  virtual bool TitleTakesReturn() const { return true; }
  // After each frame of Play.
  virtual void AfterFrame() {}
  // Whether the title picture plays in frames of kTitleFrameSeconds.
  virtual bool TitleInLongFrames() const { return true; }

  // Frames of the program's own run loop.
  void Play(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      if (TitleTakesReturn() && IsTitleWaitingForReturn(&game_->GetTaskRootRef(), false) && ++titleFrames_ % 10 == 0) {
        PushKey(SDLK_RETURN);
      }
      const bool title = TitleInLongFrames() && IsTitlePictureShowing(&game_->GetTaskRootRef());
      game_->AdvanceClock(title ? kTitleFrameSeconds : kFrameSeconds);
      g_nowMs += title ? 250 : 33;
      game_->RunFrame();
      AfterFrame();
    }
  }

  bool PlayUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Play();
    return done();
  }

  // A pad's button as a player presses it: down for two frames, then up and
  // `after` frames to act on it.
  void PressPadButton(VirtualPad& pad, int button, int after) {
    pad.SetButton(button, true);
    Play(2);
    pad.SetButton(button, false);
    Play(after);
  }

  // A key as a player presses it: down, up, and a few frames to act on it.
  void Press(SDL_Keycode key) {
    PushKey(key);
    Play(5);
  }

  // From start-up (splash, title) until the game plays in the hall.
  void PlayIntoTheHall() {
    // The engine's own word: the snapshot it publishes at the end of each pass.
    ShellSnapshot snapshot;
    // The look settles first: the room's remastered data loaded, or, without
    // it, the fade to the classic look done.
    ASSERT_TRUE(PlayUntil(
        [&] {
          const bool settled = (game_->GetCurrentRoom() == 1 && !game_->IsArtBlendRunning()) ||
                               (game_->IsRoomDataMissing() && game_->IsClassicShown());
          return game_->ReadLatestSnapshot(&snapshot) && snapshot.ready && snapshot.room == 1 && settled;
        },
        3000))
        << "state " << game_->GetState();
    // The room's load job may still run a few frames (longer on a loaded
    // machine): input pushed while it loads is not the game's yet.
    ASSERT_TRUE(PlayUntil([&] { return game_->GetState() == kGameRunning; }, 3000)) << "state " << game_->GetState();
    Play(10);
  }

  // The back buffer of the next frame, read before it is presented.
  std::vector<uint8_t> Read() {
    std::vector<uint8_t> pixels;
    game_->beforePresent = [&] { pixels = ReadBackBuffer(width_, height_); };
    Play();
    game_->beforePresent = nullptr;
    if (pixels.empty()) pixels.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    return pixels;
  }

  // How bright the back buffer is as drawn so far (from beforePresent, before
  // it is presented): red, green and blue summed over every second pixel of
  // every second row.
  int64_t BackBufferBrightness() const {
    const std::vector<uint8_t> pixels = ReadBackBuffer(width_, height_);
    int64_t sum = 0;
    for (int y = 0; y < height_; y += 2) {
      for (int x = 0; x < width_; x += 2) {
        const Rgb c = PixelAt(pixels, width_, height_, x, y);
        sum += c.r + c.g + c.b;
      }
    }
    return sum;
  }

  // The window point over a point of the classic screen, through the Game's
  // play-area mapping.
  SDL_Point WindowPointOver(int x, int y) const {
    const float* screen = game_->GetPlayAreaScreenRect();
    const float* classic = game_->GetPlayAreaClassicRect();
    return {static_cast<int>(screen[0] + (x + 0.5f - classic[0]) * screen[2] / classic[2]),
            static_cast<int>(screen[1] + (y + 0.5f - classic[1]) * screen[3] / classic[3])};
  }

  // The mouse moves to a window point, and the program has two frames to follow it.
  void MoveMouseTo(SDL_Point at) {
    MovePointer(at, at, 1);
    Play(2);
  }

  // The mouse moves to a window point and clicks there.
  void ClickAtWindowPoint(SDL_Point at) {
    MoveMouseTo(at);
    ClickAt(at);
    Play(5);
  }

  // The mouse moves over classic screen point (x, y) and clicks there.
  void ClickOn(int x, int y) { ClickAtWindowPoint(WindowPointOver(x, y)); }

  ProgramWiring wiring_;
  int titleFrames_ = 0;

 private:
  const int width_, height_;
};
