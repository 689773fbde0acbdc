// The program's start and its window, as a player meets them, in a real
// window (under Xvfb): the splash and the title keep their seconds and fade
// as they should, whatever the frame rate or a slow start-up chore; the
// window goes fullscreen and back by Alt+Return, opens again where it was
// left, and a still window's game time keeps up with the real time. The
// window is moved as the user's window manager would, from another X client.
// The suite's fixture: app/program_window_suite_for_tests.h. ctest gives
// every test its own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/program_window_suite_for_tests.h"
#include "app/scripted_run_for_tests.h"
#include "game/input/window_settings.h"
#include "game/services/running_game_record.h"
#include "game/services/shell_services.h"
#include "game/shell/game_test_support.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/task_stack.h"
#include "render/render_device.h"
#include "runtime/resource_handle.h"
#include "ui/menus/main_menu_task.h"

// Last: Xlib's macros would clash with the names above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

// --- The window as other X clients see it ---

// An X error fails the test instead of ending the process.
int OnXError(Display*, XErrorEvent* error) {
  ADD_FAILURE() << "X error " << static_cast<int>(error->error_code) << " of request "
                << static_cast<int>(error->request_code);
  return 0;
}

::Window X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    ADD_FAILURE() << "no X11 window: " << SDL_GetError();
    return 0;
  }
  return info.info.x11.window;
}

// Another client's connection to the X server, as the user's window manager has.
class OutsideClient {
 public:
  OutsideClient() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(&OnXError); }
  ~OutsideClient() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  // Moves the window as the window manager does when the user drags it.
  void Move(SDL_Window* window, int x, int y) {
    if (display_ == nullptr) return;
    XMoveWindow(display_, X11WindowOf(window), x, y);
    XSync(display_, False);
  }

  // The window's place and size as the X server has them: "WxH at X,Y".
  std::string Geometry(SDL_Window* window) {
    if (display_ == nullptr) return "no display";
    const ::Window id = X11WindowOf(window);
    XWindowAttributes attributes{};
    int x = -1, y = -1;
    ::Window child = 0;
    if (!XGetWindowAttributes(display_, id, &attributes) ||
        !XTranslateCoordinates(display_, id, DefaultRootWindow(display_), 0, 0, &x, &y, &child)) {
      return "unknown";
    }
    return std::to_string(attributes.width) + "x" + std::to_string(attributes.height) + " at " +
           std::to_string(x) + "," + std::to_string(y);
  }

 private:
  Display* display_;
};

// A machine that draws only ten frames a second (a software renderer on two
// busy cores) still shows the splash for its 5.5 s and the title for its
// 3.75 s, no longer: the title menu comes after those times, not three times
// later. Counted are the frames that show the splash and the title; the
// start-up steps' loading frames last as long as their files take to load.
TEST_F(ProgramWindow, OnTenFramesASecondTheSplashAndTitleKeepTheirSeconds) {
  ASSERT_TRUE(StartProgram());
  constexpr double kSlowFrame = 0.1;
  double shown = 0.0;
  const auto menuShown = [&] {
    TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
    return menus != nullptr && menus->HasTaskNamed(UI::MainMenuTask::kName);
  };
  for (int i = 0; i < 1000 && !menuShown(); ++i) {
    const int32_t state = game_->GetState();
    game_->AdvanceClock(kSlowFrame);
    g_nowMs += 100;
    if (state == kGameMenus || state == kGameRunning) shown += kSlowFrame;
    game_->RunFrame();
  }
  ASSERT_TRUE(menuShown()) << "no title menu after " << shown << " s of splash and title";
  EXPECT_GE(shown, 5.5 + 3.75 - 0.2) << "the splash or the title was cut short";
  EXPECT_LE(shown, 5.5 + 3.75 + 1.0) << "the splash and the title were stretched by the slow frames";
}

// The splash shows the maker's logo faded in over three quarters of a second,
// holds it, fades it out by 5 s and leaves black until 5.5 s.
TEST_F(ProgramWindow, TheSplashFadesItsLogoInAndOut) {
  chooseNewGame_ = false;  // no Return: it would skip the logo
  ASSERT_TRUE(StartProgram());
  TaskStack* menus = nullptr;
  ASSERT_TRUE(PlayUntil(
      [&] {
        menus = game_->GetTaskRootRef().GetMenuStack();
        return game_->GetState() == kGameMenus && menus != nullptr && menus->HasTaskNamed("Splash");
      },
      300));
  // Frame f of the splash shows it at f/30 s (its first update is frame 1).
  int frame = 0;
  std::vector<int64_t> brightness;
  const int samples[] = {6, 30, 75, 145, 162};  // 0.2 s, 1 s, 2.5 s, 4.83 s, 5.4 s
  game_->beforePresent = [&] {
    ++frame;
    if (std::find(std::begin(samples), std::end(samples), frame) == std::end(samples)) return;
    brightness.push_back(BackBufferBrightness());
  };
  for (int i = 0; i < 170 && brightness.size() < std::size(samples); ++i) Play();
  game_->beforePresent = nullptr;
  ASSERT_EQ(brightness.size(), std::size(samples));
  EXPECT_GT(brightness[0], 0) << "nothing of the logo at 0.2 s";
  EXPECT_LT(brightness[0] * 3, brightness[1]) << "no fade-in";
  EXPECT_EQ(brightness[1], brightness[2]) << "the logo does not hold";
  EXPECT_LT(brightness[3] * 3, brightness[2]) << "no fade-out";
  EXPECT_EQ(brightness[4], 0) << "not black after the fade";
}

// The program's font directory, whose loading takes as long as a slow
// machine's start-up chore (a shader compile) on the test clock.
class SlowFontDirectory : public FontDirectoryService {
 public:
  SlowFontDirectory(std::unique_ptr<FontDirectoryService> fonts, std::function<void()> slowness)
      : fonts_(std::move(fonts)), slowness_(std::move(slowness)) {}
  bool Load() override {
    slowness_();
    return fonts_->Load();
  }
  void Release() override { fonts_->Release(); }
  qon::ResourceHandle FindBestFont(int32_t face, int32_t size) override { return fonts_->FindBestFont(face, size); }

 private:
  std::unique_ptr<FontDirectoryService> fonts_;
  std::function<void()> slowness_;
};

// The work the start does while the splash shows is not the splash's time: with
// a chore of 1.5 s among its first frames the logo still fades in, frame by
// frame, over its three quarters of a second.
TEST_F(ProgramWindow, TheSplashFadesInWhenAStartUpChoreIsSlow) {
  chooseNewGame_ = false;  // no Return: it would skip the logo
  ASSERT_TRUE(StartProgram([&](ShellSubsystems& subsystems) {
    subsystems.fonts = std::make_unique<SlowFontDirectory>(std::move(subsystems.fonts), [&] {
      game_->AdvanceClock(1.5);
      g_nowMs += 1500;
    });
  }));
  ASSERT_TRUE(PlayUntil(
      [&] {
        TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
        return game_->GetState() == kGameMenus && menus != nullptr && menus->HasTaskNamed("Splash");
      },
      300));
  std::vector<int64_t> brightness;  // of each splash frame
  game_->beforePresent = [&] { brightness.push_back(BackBufferBrightness()); };
  Play(36);  // 1.2 s
  game_->beforePresent = nullptr;
  ASSERT_EQ(brightness.size(), 36u);
  const int64_t full = brightness.back();
  ASSERT_GT(full, 0) << "no logo";
  // The fade's smoothstep at frame f: 1/30 s a frame, the first at 1/30 s.
  for (int f = 1; f <= 12; ++f) {
    const double a = std::min(1.0, f / 30.0 / 0.75);
    const double expected = a * a * (3.0 - 2.0 * a);
    EXPECT_NEAR(static_cast<double>(brightness[f - 1]) / static_cast<double>(full), expected, 0.05)
        << "frame " << f;
  }
  EXPECT_EQ(brightness[29], full) << "the logo does not hold after its fade-in";
}

// Without "Settings.ini" the program opens fullscreen at the display's size
// (1920 x 1080 under Xvfb) and draws its picture across it; Alt+Return gives
// a 1280 x 720 window, the picture centred in it, and a second
// Alt+Return goes fullscreen again. Under Xvfb no window manager grows an
// existing window, so the last step is checked on the program's side.
TEST_F(ProgramWindow, AltReturnSwitchesBetweenFullscreenAndAWindow) {
  std::filesystem::remove(SettingsFilePath());
  ASSERT_TRUE(StartProgram());
  SDL_Window* window = HostGetWindow();
  OutsideClient x;
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  const std::string display = std::to_string(desktop.w) + "x" + std::to_string(desktop.h);
  ASSERT_TRUE(HostIsFullscreen());
  ASSERT_EQ(x.Geometry(window), display + " at 0,0");
  PlayIntoTheHall();
  // The picture spans the display, in either look.
  EXPECT_EQ(PictureColumns(PlayAndRead(desktop.w, desktop.h), desktop.w, desktop.h, desktop.h / 2),
            std::make_pair(0, desktop.w - 1));

  PushKey(SDLK_RETURN, KMOD_LALT);
  Play(3);
  EXPECT_FALSE(HostIsFullscreen());
  EXPECT_EQ(HostReadSettings().fullscreen, 0);
  EXPECT_EQ(x.Geometry(window).substr(0, 8), "1280x720");
  // Centred in the window: drawn at the window's size.
  const std::pair<int, int> windowed = PictureColumns(PlayAndRead(1280, 720), 1280, 720, 360);
  EXPECT_TRUE(windowed.first >= 0 && windowed.first < 640 && windowed.first + windowed.second == 1279)
      << windowed.first << ".." << windowed.second;

  PushKey(SDLK_RETURN, KMOD_LALT);  // the test clock has moved past the key-down gap
  Play(3);
  EXPECT_TRUE(HostIsFullscreen());
  EXPECT_EQ(HostReadSettings().fullscreen, 1);
  EXPECT_TRUE(Renderer::IsFullscreen());
  EXPECT_EQ(std::to_string(Renderer::GetViewportWidth()) + "x" + std::to_string(Renderer::GetViewportHeight()),
            display);
  // The window really covers the display again (no window manager makes it
  // so here), and the whole picture shows in it.
  EXPECT_EQ(x.Geometry(window), display + " at 0,0");
  EXPECT_EQ(PictureColumns(PlayAndRead(desktop.w, desktop.h), desktop.w, desktop.h, desktop.h / 2),
            std::make_pair(0, desktop.w - 1));
}

// Two runs of the program: in the first the user moves the window and
// closes it; the second opens it there, at its size, windowed.
TEST_F(ProgramWindow, TheWindowReopensWhereItWasLeft) {
  OutsideClient x;
  uint8_t result = 1;
  std::string opened, centred, reopened;
  {
    ScriptedRun first(std::move(wiring_.MakeSetup().subsystems), [&](ScriptedRun& game) {
      SDL_Window* window = HostGetWindow();
      opened = x.Geometry(window);
      SDL_DisplayMode desktop{};
      SDL_GetDesktopDisplayMode(0, &desktop);
      centred = std::to_string((desktop.w - kWidth) / 2) + "," + std::to_string((desktop.h - kHeight) / 2);
      x.Move(window, 100, 60);
      EXPECT_TRUE(game.RunUntil([] { return HostGetWindowSettings().x == 100 && HostGetWindowSettings().y == 60; },
                                100))
          << "the move was not seen: " << HostGetWindowSettings().x << "," << HostGetWindowSettings().y;
      game.Close();
    });
    RunGame(first, result);
  }
  ASSERT_EQ(result, 1) << "the first run failed";
  ASSERT_EQ(HostGetWindow(), nullptr);
  ASSERT_EQ(opened, std::to_string(kWidth) + "x" + std::to_string(kHeight) + " at " + centred);

  bool fullscreen = true;
  {
    ScriptedRun second(std::move(wiring_.MakeSetup().subsystems), [&](ScriptedRun& game) {
      fullscreen = HostIsFullscreen();
      reopened = x.Geometry(HostGetWindow());
      game.Close();
    });
    RunGame(second, result);
  }
  EXPECT_EQ(result, 1) << "the second run failed";
  EXPECT_FALSE(fullscreen);
  EXPECT_EQ(reopened, std::to_string(kWidth) + "x" + std::to_string(kHeight) + " at 100,60");
}

// A picture that stands still is only checked, and the run loop waits for
// input between the checks; the game's clock still keeps up with the real
// time, whatever the checks cost. In the classic look's hall, still, each pass
// of the run loop does 10 ms of work on the test clock and its wait takes what
// it asks for; over three seconds of the test clock the frames' milliseconds
// and the play time add up to those three seconds.
TEST_F(ProgramWindow, AStillWindowsGameTimeKeepsUpWithTheRealTime) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayUntilTheEgoStands());
  const SDL_Point corner = WindowPointOver(0, 0);
  MovePointer(corner, corner, 1);
  ASSERT_TRUE(SwitchToTheClassicLook());
  game_->SetRestWhenStill(true);
  ASSERT_TRUE(PlayUntil([&] { return game_->IsResting(); }, 300)) << "the hall does not stand still";
  double wall = 0.0;
  game_->afterUpdate = [&] {
    game_->AdvanceClock(0.010);
    wall += 0.010;
  };
  game_->rest = [&](double seconds) {
    game_->AdvanceClock(seconds);
    wall += seconds;
  };
  const RunningGameRecord& record = game_->Subsystems().saves->GetRunningGame();
  const float playSeconds = record.playSeconds;
  uint64_t ms = 0;
  while (wall < 3.0) {
    game_->RunPass();
    ms += game_->GetFrameMilliseconds();
    ASSERT_TRUE(game_->IsResting()) << "woke after " << wall << " s";
  }
  EXPECT_NEAR(static_cast<double>(ms) / 1000.0, wall, 0.05);
  EXPECT_NEAR(record.playSeconds - playSeconds, wall, 0.05);
  game_->afterUpdate = nullptr;
  game_->rest = nullptr;
  game_->SetRestWhenStill(false);
}

}  // namespace
