// The SDL host's side of input and placement, through SDL's real queue in a
// real window (under Xvfb): "Settings.ini" read and checked when the window
// opens and written when it moves; mouse events to the Game's input, those SDL
// makes from touches left out. Every test opens the window itself (ctest runs
// each in its own process).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/input/window_settings.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"

namespace {

constexpr int32_t kCentred = WindowSettings::kCentred;

// Puts a whole record into one string, so a failed comparison prints both placements in full:
// {800, 600, 120, 90, 1, 0} becomes "800x600 at 120,90 maximized 1 fullscreen 0".
std::string Describe(const WindowSettings& s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height) + " at " + std::to_string(s.x) + "," +
         std::to_string(s.y) + " maximized " + std::to_string(s.maximized) + " fullscreen " +
         std::to_string(s.fullscreen);
}

// The input service as the host reaches it through the Game.
class RecordingInput : public LeastInput {
 public:
  // The casts cut off fractions, so expected strings hold whole pixels.
  void OnMouseButton(int32_t buttons, float x, float y) override {
    calls.push_back("button " + std::to_string(buttons) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  void OnMouseMove(float x, float y) override {
    calls.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  std::vector<std::string> calls;
};

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves out the test body but TearDown still runs, which is why it checks for a
    // window and for an empty root_.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: window tests need X";
    // Must be set before HostCreateWindow starts SDL; the dummy driver needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/zem_sdl_host_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (HostGetWindow() != nullptr) HostShutdown();
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // Gathers what the X server sent, then drains until a pass takes no event, so events queued
  // during the handling go too.
  static void Pump() {
    SDL_PumpEvents();
    while (HostPumpEvents()) {
    }
  }
  // Only queues the event: the host sees it at the next Pump. The two data fields carry x and y
  // for a move and stay 0 for the other kinds. A failed ASSERT leaves just this helper, not the
  // calling test.
  static void PushWindowEvent(uint8_t kind, int32_t a = 0, int32_t b = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = SDL_GetWindowID(HostGetWindow());
    event.window.data1 = a;
    event.window.data2 = b;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  std::string root_;
};

TEST_F(SdlHostTest, WithoutAFileTheFirstRunIsFullscreenAtTheDisplaySize) {
  ASSERT_TRUE(HostCreateWindow());
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  int width = 0, height = 0;
  SDL_GetWindowSize(HostGetWindow(), &width, &height);
  EXPECT_TRUE(HostIsFullscreen());
  EXPECT_EQ(width, desktop.w);
  EXPECT_EQ(height, desktop.h);
  // A move while fullscreen is not the placement.
  PushWindowEvent(SDL_WINDOWEVENT_MOVED, 300, 200);
  Pump();
  // Had the move been taken as the placement, this would be 300.
  EXPECT_EQ(HostGetWindowSettings().x, kCentred);
}

TEST_F(SdlHostTest, ThePlacementReopensWhereItWasLeftAndMovesAreWritten) {
  // Written before the window opens, since that is when the record is read.
  ASSERT_TRUE(HostWriteSettings({800, 600, 100, 80, 0, 0}));
  ASSERT_TRUE(HostCreateWindow());
  EXPECT_FALSE(HostIsFullscreen());
  int width = 0, height = 0;
  SDL_GetWindowSize(HostGetWindow(), &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);

  // The events are made up, so the expected record follows from their data: x goes from 100 to
  // 120, y from 80 to 90, and maximized becomes 1 while the size stays 800x600.
  PushWindowEvent(SDL_WINDOWEVENT_MOVED, 120, 90);
  PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
  Pump();
  EXPECT_EQ(Describe(HostReadSettings()), Describe({800, 600, 120, 90, 1, 0}));
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  Pump();
  EXPECT_EQ(Describe(HostReadSettings()), Describe({800, 600, 120, 90, 0, 0}));

  HostSetFullscreen(true);
  EXPECT_EQ(HostReadSettings().fullscreen, 1) << "the switch is written at once";
  // Going to the display's size and back must not leak into the record: size and position are
  // still those from before the switch.
  HostSetFullscreen(false);
  EXPECT_EQ(Describe(HostReadSettings()), Describe({800, 600, 120, 90, 0, 0}));
}

TEST_F(SdlHostTest, AnUnusablePlacementOpensTheWindowedDefault) {
  // Each entry is a complete file. It sets fullscreen=0 because without it a default could decide
  // the mode, and all three must end in the same 1280x720 centred window.
  const char* const kFiles[] = {
      "[display]\nwindow_x=9000\nwindow_y=9000\nfullscreen=0\n",  // on no display
      "[display]\nwindow_width=320\nfullscreen=0\n",              // too small
      "[display]\nwindow_width=12ab\nfullscreen=0\n",              // not a number: that key's default
  };
  for (const char* text : kFiles) {
    SCOPED_TRACE(text);
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // HostCreateWindow reads it.
    std::ofstream(SettingsFilePath()) << text;
    ASSERT_TRUE(HostCreateWindow());
    EXPECT_FALSE(HostIsFullscreen());
    EXPECT_EQ(Describe(HostGetWindowSettings()), Describe({1280, 720, kCentred, kCentred, 0, 0}));
    int width = 0, height = 0;
    SDL_GetWindowSize(HostGetWindow(), &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // Closed within the loop so that the next round opens anew and reads its own file.
    HostShutdown();
  }
}

TEST_F(SdlHostTest, MouseEventsReachTheInputButNotThoseMadeFromTouches) {
  ASSERT_TRUE(GlobalMemoryUpForTests());
  ASSERT_TRUE(HostWriteSettings(WindowSettings()));
  ASSERT_TRUE(HostCreateWindow());
  ShellSubsystems subsystems;
  // The subsystems own the recorder from the reset on; the raw pointer is kept to read its calls
  // and is good only as long as its owner lives.
  auto* input = new RecordingInput();
  subsystems.input.reset(input);
  SdlGame game(std::move(subsystems));
  // Opening the window can queue events of its own; they are drained and their calls dropped so
  // that the list below holds only what the test pushes.
  Pump();
  input->calls.clear();

  // SDL_Event is a union, so only the member that fits the type is filled: a motion ignores
  // button, a button event ignores dx and dy.
  auto push = [](uint32_t type, uint32_t which, uint8_t button, int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.which = which;
      event.motion.x = x, event.motion.y = y, event.motion.xrel = dx, event.motion.yrel = dy;
    } else {
      event.button.which = which;
      event.button.button = button;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.x = x, event.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  };
  // These two carry SDL's touch mouse id and must leave no trace: the expected list starts with
  // the press at 10,20.
  push(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 5, 5);
  push(SDL_MOUSEMOTION, SDL_TOUCH_MOUSEID, 0, 6, 6);
  // The input gets its own button values, not SDL's: left is 1, middle 2, and right, which SDL
  // numbers 3, arrives as 4. The release arrives as 0.
  push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 10, 20);
  push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_MIDDLE, 11, 21);
  push(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 12, 22);
  push(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_RIGHT, 13, 23);
  push(SDL_MOUSEMOTION, 0, 0, 100, 50);
  Pump();
  // Relative mode: the motion adds to the last position.
  HostSetRelativeMouse(true);
  // The absolute position 0,0 must be ignored: from 100,50 the motion 5,-3 leads to 105,47.
  push(SDL_MOUSEMOTION, 0, 0, 0, 0, 5, -3);
  Pump();
  HostSetRelativeMouse(false);
  const std::vector<std::string> expected = {"button 1 10,20", "button 2 11,21", "button 4 12,22",
                                             "button 0 13,23", "move 100,50",    "move 105,47"};
  EXPECT_EQ(input->calls, expected);
}

}  // namespace
