// The program as a player meets it, in a real window (under Xvfb): the Game
// with everything ProgramWiring hands it (the overlay's task factory, the real
// input controller, audio, saves) runs its own frame loop in the demo's data
// folder, and the player's keys and clicks go in through SDL's queue; the
// window is moved as the user's window manager would, from another X client.
// ctest gives every test its own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_fixture_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "audio/orvel_client_impl.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "game/input/host_input_events.h"
#include "game/input/window_settings.h"
#include "game/progress/commentary_tracker.h"
#include "game/progress/tracker_snapshot.h"
#include "game/saves/save_records.h"
#include "game/services/game_scene.h"
#include "game/services/running_game_record.h"
#include "game/services/shell_services.h"
#include "game/shell/game_test_support.h"
#include "game/shell/program_entry.h"
#include "game/shell/scene_effect_handlers.h"
#include "platform/sweep_cases_for_tests.h"
#include "render/render_device.h"
#include "runtime/countdown_timer.h"
#include "runtime/critical_section.h"
#include "scene/animation_handler.h"
#include "scene/custom_game_state_manager.h"
#include "scene/explosion_effect.h"
#include "scene/object_highlighting.h"
#include "scene/scene.h"
#include "scene/transition_handler.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/ui/button.h"
#include "ui/menus/bonus_menu_task.h"
#include "ui/menus/concept_art_menu_task.h"
#include "ui/menus/credits_menu_task.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/save_load_menu_task.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/dialog_task.h"
#include "ui/overlay/vrask_overlay.h"

#if ZEMBROLIA_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

// Last: Xlib's macros would clash with the names above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

// What the tests read of the dialogue list, the verb bar, a message box and
// the save and load, bonus and concept-art menus.
namespace dialog_probe {

// The window point in the middle of choice line i and its text; false when the
// list is not UI::Dialog, did not start or the line is hidden.
bool ChoiceLine(DialogTask* task, int i, int* x, int* y, std::string* text) {
  auto* dialog = dynamic_cast<UI::Dialog*>(task);
  if (dialog == nullptr || dialog->GetRoot() == nullptr || i < 0 || i >= UI::Dialog::kLines) return false;
  TwoDee::UI::Button* line = dialog->GetChoiceButton(i);
  if (!line->IsVisible()) return false;
  const auto rect = line->GetAbsoluteRect();
  *x = static_cast<int>(rect.x + rect.width / 2);
  *y = static_cast<int>(rect.y + rect.height / 2);
  *text = line->GetText().CStr();
  return true;
}

bool Started(DialogTask* task) {
  auto* dialog = dynamic_cast<UI::Dialog*>(task);
  return dialog != nullptr && dialog->GetRoot() != nullptr;
}

}  // namespace dialog_probe

namespace verb_bar_probe {

// The window rectangle (x, y, width, height) of the caption cell of classic
// verb `verb`; false when the bar or that caption is not shown.
bool CaptionCell(UI::VraskOverlay* overlay, int verb, float cell[4]) {
  UI::ClassicUIWidget* bar = overlay != nullptr ? overlay->GetVerbBarWidget() : nullptr;
  if (bar == nullptr || !bar->IsVisible()) return false;
  for (int i = 0; i < UI::ClassicUIWidget::kVerbs; ++i) {
    UI::ClassicUIVerbButton* button = bar->GetVerbButton(i);
    if (button->verbId != verb) continue;
    if (!button->IsVisible()) return false;
    const TwoDee::Rect rect = button->GetAbsoluteRect();
    cell[0] = rect.x, cell[1] = rect.y, cell[2] = rect.width, cell[3] = rect.height;
    return true;
  }
  return false;
}

}  // namespace verb_bar_probe

namespace message_box_probe {

// The window point just inside the left edge of button i, half way down;
// false when there is no such button or it does not have the focus.
bool FocusedButtonEdge(const UI::MessageBoxTask* box, int i, int* x, int* y) {
  const TwoDee::UI::Button* button = box != nullptr ? box->GetButton(i) : nullptr;
  if (button == nullptr || !button->IsFocused()) return false;
  const auto rect = button->GetAbsoluteRect();
  *x = static_cast<int>(rect.x + 2.0f);
  *y = static_cast<int>(rect.y + rect.height / 2.0f);
  return true;
}

}  // namespace message_box_probe

namespace {

// A small window draws fast; the tests that need a size say so.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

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

// --- Pushed input ---

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void PushClose() {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  event.window.windowID = SDL_GetWindowID(HostGetWindow());
  Push(event);
}

std::string Text(SDL_Point at) { return std::to_string(at.x) + "," + std::to_string(at.y); }

// The first and last column that is not black on one row (from the top) of a
// bottom-up read-back; {-1, -1} when the row is black.
std::pair<int, int> PictureColumns(const std::vector<uint8_t>& pixels, int width, int height, int row) {
  std::pair<int, int> span{-1, -1};
  const uint8_t* line = &pixels[static_cast<size_t>(height - 1 - row) * width * 4];
  for (int x = 0; x < width; ++x) {
    if (line[x * 4] == 0 && line[x * 4 + 1] == 0 && line[x * 4 + 2] == 0) continue;
    if (span.first < 0) span.first = x;
    span.second = x;
  }
  return span;
}

// The colour at a window point of a read-back.
Rgb PixelAt(const std::vector<uint8_t>& pixels, int width, int height, SDL_Point at) {
  return ::PixelAt(pixels, width, height, at.x, at.y);
}

std::string Colour(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

#if ZEMBROLIA_SANITIZE
struct LeakCheckPausedForTheGlDriver {
  LeakCheckPausedForTheGlDriver() { __lsan_disable(); }
  ~LeakCheckPausedForTheGlDriver() { __lsan_enable(); }
};
#endif

class ProgramWindow : public ProgramWindowTest {
 protected:
  ProgramWindow() : ProgramWindowTest(kWidth, kHeight) {}

  void TearDown() override {
    ProgramWindowTest::TearDown();
    SetAudioClientPulledByHand(false);
  }

  // `change` may replace some of the program's services before it starts.
  ::testing::AssertionResult StartProgram(const std::function<void(ShellSubsystems&)>& change = nullptr) {
    SetAudioClientPulledByHand(listenToTheMixer_);
    ProgramSetup setup = wiring_.MakeSetup();
    if (change) change(setup.subsystems);
    return ProgramWindowTest::StartProgram(std::move(setup));
  }

  // Starts the program and plays until the title menu takes input (no new game chosen).
  ::testing::AssertionResult StartAtTheTitleMenu() {
    chooseNewGame_ = false;
    ::testing::AssertionResult started = StartProgram();
    if (!started) return started;
    const bool ready = PlayUntil(
        [] {
          const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
          return menu != nullptr && menu->IsInputEnabled();
        },
        900);
    return ready ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the title menu took no input";
  }

  bool TitleTakesReturn() const override { return chooseNewGame_; }
  void AfterFrame() override {
    if (listenToTheMixer_) Listen();
  }

  // The frame's 1/30 s of the program's sound, pulled from its mixer; loudest_
  // keeps the loudest sample since the test last cleared it.
  void Listen() {
    auto* client = static_cast<OrvelClientImpl*>(GetAudioClient());
    std::vector<float> samples(static_cast<size_t>(mixer::kOutputRate / 30) * 2);
    client->Mixer().Mix(samples.data(), static_cast<uint32_t>(samples.size() / 2));
    for (float v : samples) loudest_ = std::max(loudest_, std::fabs(v));
  }

  // The back buffer of the next game picture, read before it is presented.
  // Frames that load (a job's loading picture) or that begin a room change
  // show no game picture: play on to the next one that does. A job's last
  // frame ends the job and still draws a loading picture, so what counts is
  // the state the frame began in.
  std::vector<uint8_t> PlayAndRead(int width, int height) {
    std::vector<uint8_t> pixels;
    bool running = false;
    game_->beforePresent = [&] {
      if (running) pixels = ReadBackBuffer(width, height);
    };
    for (int i = 0; i < 300 && pixels.empty(); ++i) {
      running = game_->GetState() == kGameRunning;
      Play();
    }
    game_->beforePresent = nullptr;
    EXPECT_FALSE(pixels.empty()) << "no game picture was presented";
    if (pixels.empty()) pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    return pixels;
  }

  // The ego walks in first; the wheel and the verbs wait for him to stand.
  bool PlayUntilTheEgoStands() {
    return PlayUntil(
        [] {
          const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
          return ego != nullptr && ego->animationBit1 == 0;
        },
        600);
  }

  // The mouse moves over classic screen point (x, y) and clicks there, once
  // the engine's mouse is under it.
  void ClickOn(int x, int y) {
    const SDL_Point at = WindowPointOver(x, y);
    MoveMouseTo(at);
    const vrask::HostState& engine = vrask::vraskState().host;
    ASSERT_EQ(Text({engine.mouseX, engine.mouseY}), Text({x, y}))
        << "the engine's mouse is not under the pointer at window point " << Text(at);
    ClickAt(at);
    Play(5);
  }

  static std::string Variables(std::initializer_list<int> numbers) {
    std::string text;
    for (int number : numbers) {
      text += (text.empty() ? "v" : " v") + std::to_string(number) + "=" + std::to_string(vrask::readVariable(number));
    }
    return text;
  }

  bool chooseNewGame_ = true;  // false: the title menu waits
  // Set before the start: the audio client mixes only as the frames pull it.
  bool listenToTheMixer_ = false;
  float loudest_ = 0.0f;
};

// The headless runner's tour: "p", a click on the key, "g", a click on the
// door. The ego takes the key and goes into the garden, every room's code
// having run once, as the runner's tour ends.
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

TEST_F(ProgramWindow, TheDemoTourWithPushedKeysAndClicksEndsInTheGardenWithTheKey) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_EQ(Variables({4, 80}), "v4=1 v80=0");

  Press('p');
  ClickOn(104, 116);  // the key
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140}) << " state " << game_->GetState();
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 80, 139});

  EXPECT_EQ(Variables({4, 80, 81, 82, 83, 1}), "v4=2 v80=1 v81=1 v82=1 v83=1 v1=1");
}

// The first frame the program draws of the hall is the room renderer's
// picture. The demo's remastered hall has a floor of dark boards, darker
// towards the player, so near the bottom, left and right of the rug, only
// the remastered picture is this dark brown (the classic picture's boards
// are lighter there; black is a frame with nothing drawn); the key on the
// floor is the remastered key's gold.
TEST_F(ProgramWindow, TheHallIsDrawnByTheRoomRendererFromItsFirstFrame) {
  ASSERT_TRUE(StartProgram());
  // The hall's scene is made when its data has loaded; the next game picture is its first.
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1; }, 3000)) << "state " << game_->GetState();
  const std::vector<uint8_t> first = PlayAndRead(kWidth, kHeight);

  for (const int x : {20, 300}) {
    const Rgb floor = PixelAt(first, kWidth, kHeight, WindowPointOver(x, 138));
    EXPECT_TRUE(floor.r >= 60 && floor.r <= 105 && floor.g >= 20 && floor.g <= 50 && floor.b <= 25)
        << "floor at classic (" << x << ", 138): " << Colour(floor);
  }
  int gold = 0;  // the key: 16 x 8 classic pixels at (96, 112)
  for (int y = 112; y < 120; ++y) {
    for (int x = 96; x < 112; ++x) {
      const Rgb c = PixelAt(first, kWidth, kHeight, WindowPointOver(x, y));
      if (c.r >= 170 && c.g >= 120 && c.b <= 100) ++gold;
    }
  }
  EXPECT_GT(gold, 0) << "no gold of the key";

  // The ego, once the entry script has put him in the hall, in his remastered
  // costume: a blue shirt (his classic figure is white) about his place, 21
  // to 33 rows over his feet (he is drawn 48 rows tall, the butler's scale).
  PlayIntoTheHall();
  const std::vector<uint8_t> later = PlayAndRead(kWidth, kHeight);
  Scene* room = game_->GetRendering().GetScene()->GetRoomScene();
  ASSERT_NE(room, nullptr) << "the hall is not drawn by the room renderer";
  const SceneActor* ego = room->GetActorSlots()->Get(1);
  ASSERT_NE(ego, nullptr) << "the ego is not in the hall's scene";
  const int egoX = static_cast<int>(ego->GetPosition().x), egoY = static_cast<int>(ego->GetPosition().y);
  int shirt = 0;
  for (int y = egoY - 33; y <= egoY - 21; ++y) {
    for (int x = egoX - 10; x <= egoX + 10; ++x) {
      const Rgb c = PixelAt(later, kWidth, kHeight, WindowPointOver(x, y));
      if (c.b >= 80 && c.b >= c.r + 40) ++shirt;  // away from the hall's lights, a darker blue
    }
  }
  EXPECT_GT(shirt, 0) << "no blue shirt about the ego at " << egoX << "," << egoY;
}

// The hall's door and table show from the hall's first frame. The door is
// an object in state 1 (its picture is that state's) drawn whatever its
// parent says; the table is painted into the remastered background, its
// layer only hiding the ego behind it. The door's leaf is drawn in 8a5a30
// and the table's cloth in a03030, neither tinted like the hall around them
// (about 804020, darker towards the floor); in the classic look the door is
// the classic fill e0a060.
TEST_F(ProgramWindow, TheHallShowsItsDoorAndTableFromItsFirstFrame) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1; }, 3000)) << "state " << game_->GetState();
  // The share of a classic rectangle's window pixels that pass a colour test, in percent.
  const auto share = [&](const std::vector<uint8_t>& pixels, SDL_Rect classic, const std::function<bool(Rgb)>& test) {
    const SDL_Point from = WindowPointOver(classic.x, classic.y);
    const SDL_Point to = WindowPointOver(classic.x + classic.w - 1, classic.y + classic.h - 1);
    int passed = 0, all = 0;
    for (int y = from.y; y <= to.y; ++y) {
      for (int x = from.x; x <= to.x; ++x, ++all) passed += test(::PixelAt(pixels, kWidth, kHeight, x, y)) ? 1 : 0;
    }
    return all > 0 ? passed * 100 / all : 0;
  };
  // Art columns are two classic pixels wide: the leaf's inner panel is 290..299.
  const SDL_Rect leaf{290, 50, 10, 80};
  const SDL_Rect cloth{142, 110, 52, 14};  // the cloth hanging from the table top
  const auto isLeaf = [](Rgb c) {
    return c.r >= 120 && c.r <= 160 && c.g >= 75 && c.g <= 105 && c.b >= 35 && c.b <= 65;
  };
  const auto isCloth = [](Rgb c) { return c.r >= 140 && c.g <= 65 && c.b >= 30 && c.b <= 65; };
  const auto isClassicDoor = [](Rgb c) {
    return c.r >= 210 && c.g >= 145 && c.g <= 175 && c.b >= 80 && c.b <= 110;
  };
  const std::vector<uint8_t> first = PlayAndRead(kWidth, kHeight);
  const SDL_Point leafCentre = WindowPointOver(295, 90), clothCentre = WindowPointOver(168, 116);
  EXPECT_GE(share(first, leaf, isLeaf), 90) << "no door leaf: " << Colour(PixelAt(first, kWidth, kHeight, leafCentre));
  EXPECT_GE(share(first, cloth, isCloth), 90)
      << "no table cloth: " << Colour(PixelAt(first, kWidth, kHeight, clothCentre));

  PlayIntoTheHall();
  PushKey(SDLK_F1);
  ASSERT_TRUE(PlayUntil([&] { return game_->IsClassicShown() && !game_->IsArtBlendRunning(); }, 100));
  const std::vector<uint8_t> classic = PlayAndRead(kWidth, kHeight);
  EXPECT_GE(share(classic, leaf, isClassicDoor), 90)
      << "no classic door: " << Colour(PixelAt(classic, kWidth, kHeight, WindowPointOver(295, 90)));
}

// A player picks the key up with "p" and a click where the key is drawn, in
// either look, fullscreen at 1920 x 1080 and in a 1280 x 720 window. The
// pointer goes there as a mouse moves it, a motion for every step of the
// way, all before the program's next frame (MovePointer). The key is
// found in the picture itself: the remastered key's gold, the classic key's
// brass (nothing else on that stretch of floor is either).
struct KeyClickCase {
  const char* name;
  bool fullscreen;
  bool classicLook;
};
void PrintTo(const KeyClickCase& look, std::ostream* out) { *out << look.name; }

class ProgramKeyClick : public ProgramWindow, public ::testing::WithParamInterface<KeyClickCase> {
 protected:
  // The bounding box of the key's pixels, looked for on the floor about the
  // key's place (classic 80..129, 100..135); {0, 0, 0, 0} when none is drawn.
  SDL_Rect DrawnKey(const std::vector<uint8_t>& pixels, int width, int height, bool classicLook) const {
    const SDL_Point from = WindowPointOver(80, 100), to = WindowPointOver(129, 135);
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = from.y; y <= to.y; ++y) {
      for (int x = from.x; x <= to.x; ++x) {
        const Rgb c = ::PixelAt(pixels, width, height, x, y);
        const bool key = classicLook ? c.r >= 200 && c.g >= 160 && c.b <= 110 : c.r >= 170 && c.g >= 120 && c.b <= 100;
        if (!key) continue;
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
      }
    }
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
  }

  // The ego's x in the latest classic frame; -1 before he is there.
  static int EgoX() {
    const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
    return ego != nullptr ? static_cast<int>(ego->x) : -1;
  }

  // Starts the program in the case's window and look and plays into the hall
  // until the ego has walked in (to (150, 130), past the key); the pointer then
  // rests in the picture's top-left corner (the classic cursor with it). Skips
  // a full-screen case on a display that is not 1920 x 1080.
  void IntoTheHallInTheLook(const KeyClickCase& look, int* width, int* height) {
    ASSERT_TRUE(HostWriteSettings({1280, 720, WindowSettings::kCentred, WindowSettings::kCentred, 0,
                                   static_cast<uint8_t>(look.fullscreen ? 1 : 0)}));
    ASSERT_TRUE(StartProgram());
    *width = static_cast<int>(Renderer::GetViewportWidth());
    *height = static_cast<int>(Renderer::GetViewportHeight());
    const std::string size = std::to_string(*width) + "x" + std::to_string(*height);
    if (look.fullscreen && size != "1920x1080") {
      GTEST_SKIP() << "the display is " << size << ", not 1920x1080";
    }
    if (!look.fullscreen) {
      ASSERT_EQ(size, "1280x720");
    }
    PlayIntoTheHall();
    ASSERT_EQ(game_->GetCurrentRoom(), 1) << "the hall's remastered data did not load";
    ASSERT_TRUE(PlayUntil([] { return EgoX() == 150; }, 600)) << "the ego is at x " << EgoX();
    if (look.classicLook) {
      PushKey(SDLK_F1);
      ASSERT_TRUE(PlayUntil([&] { return game_->IsClassicShown() && !game_->IsArtBlendRunning(); }, 100));
    }
    const SDL_Point corner = WindowPointOver(0, 0);
    MovePointer(corner, corner, 1);
    Play(5);
  }
};

TEST_P(ProgramKeyClick, AClickWhereTheKeyIsDrawnPicksItUp) {
  const KeyClickCase& look = GetParam();
  int width = 0, height = 0;
  IntoTheHallInTheLook(look, &width, &height);
  if (IsSkipped() || HasFatalFailure()) return;
  const SDL_Point corner = WindowPointOver(0, 0);

  const SDL_Rect key = DrawnKey(PlayAndRead(width, height), width, height, look.classicLook);
  // The classic key is 16 x 8 classic pixels; the drawn one about as large.
  const SDL_Point keyFrom = WindowPointOver(96, 112), keyTo = WindowPointOver(112, 120);
  ASSERT_GT(key.w, (keyTo.x - keyFrom.x) / 2) << "no key drawn on the floor: " << key.w << "x" << key.h;
  ASSERT_LT(key.w, (keyTo.x - keyFrom.x) * 3 / 2) << "that is not the key: " << key.w << "x" << key.h;
  const SDL_Point centre{key.x + key.w / 2, key.y + key.h / 2};

  Press('p');
  MovePointer(corner, centre, 40);
  Play(3);
  ClickAt(centre);
  const vrask::HostState& engine = vrask::vraskState().host;
  EXPECT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300))
      << "the key drawn at " << Text({key.x, key.y}) << " size " << key.w << "x" << key.h
      << " was clicked at window point " << Text(centre) << "; the engine's mouse is at "
      << Text({engine.mouseX, engine.mouseY});
}

// The key a player picks up leaves the room in either look: the ego first
// walks to it (he stands at x 150 when the player clicks, the key's approach
// point is x 104), then it is no longer drawn on the floor, and in the classic
// look the classic inventory beside its arrows shows the key's item picture
// (brass, at classic (192, 152), 16 x 8). His line on taking it has a voice:
// with the subtitles off its text does not show.
TEST_P(ProgramKeyClick, APickedUpKeyLeavesTheFloorForTheInventory) {
  const KeyClickCase& look = GetParam();
  int width = 0, height = 0;
  IntoTheHallInTheLook(look, &width, &height);
  if (IsSkipped() || HasFatalFailure()) return;
  const SDL_Point corner = WindowPointOver(0, 0);
  ASSERT_GT(DrawnKey(PlayAndRead(width, height), width, height, look.classicLook).w, 0) << "no key on the floor";

  Press('p');
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(corner, key, 20);
  Play(3);
  ClickAt(key);
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  EXPECT_NEAR(EgoX(), 104, 4) << "the ego took the key from where he stood";
  // His voiced line plays; with the subtitles off (the first start's setting) it shows no text.
  Play(2);
  EXPECT_EQ(Variables({25, 60}), "v25=1 v60=0") << "the ego speaks in the voice-only mode";
  EXPECT_EQ(vrask::ClassicFrameSnapshot::Latest().TalkTextCount(), 0);
  MovePointer(key, corner, 5);
  Play(10);
  const std::vector<uint8_t> pixels = PlayAndRead(width, height);
  const SDL_Rect left = DrawnKey(pixels, width, height, look.classicLook);
  EXPECT_EQ(left.w, 0) << "a key is still drawn at " << Text({left.x, left.y}) << " size " << left.w << "x" << left.h;
  if (look.classicLook) {
    int brass = 0, all = 0;
    for (int y = 152; y < 160; ++y) {
      for (int x = 192; x < 208; ++x, ++all) {
        const Rgb c = PixelAt(pixels, width, height, WindowPointOver(x, y));
        if (c.r >= 200 && c.g >= 160 && c.b <= 110) ++brass;
      }
    }
    EXPECT_GT(brass, all / 8) << "no item picture in the classic inventory: "
                              << Colour(PixelAt(pixels, width, height, WindowPointOver(199, 155)));
  }
}

const KeyClickCase kKeyClickCases[] = {
    {"RemasteredFullscreen1920x1080", true, false},
    {"ClassicFullscreen1920x1080", true, true},
    {"RemasteredWindow1280x720", false, false},
    {"ClassicWindow1280x720", false, true},
};

INSTANTIATE_TEST_SUITE_P(BothLooksAndSizes, ProgramKeyClick, SweepCases(kKeyClickCases),
                         [](const ::testing::TestParamInfo<KeyClickCase>& info) {
                           return std::string(info.param.name);
                         });

// The garden's welcome line as a player reads it at 1920 x 1080: in the
// demo's font at the size the Game asks for (lines of 50 pixels there), over
// the ego's head (his figure is 24 classic rows tall) and across him. The
// engine places a line once, where its speaker stands as it begins, and the
// ego walks on up the path while it shows; so the line is measured against
// its own anchor, not against where he has got to by the frame read: the
// line begins at the anchor, which the demo puts 48 rows over his feet (his
// talk offset; he is at full size on the garden's front path), so his head
// was 24 rows under it. Across, he stood where the first frame with the line
// shows him.
TEST_F(ProgramWindow, TheTalkTextIsLargeAndJustOverTheSpeaker) {
  ASSERT_TRUE(HostWriteSettings({1280, 720, WindowSettings::kCentred, WindowSettings::kCentred, 0, 1}));
  ASSERT_TRUE(StartProgram());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  if (width != 1920 || height != 1080) {
    GTEST_SKIP() << "the display is " << width << "x" << height << ", not 1920x1080";
  }
  PlayIntoTheHall();
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 600))
      << Variables({4});
  vrask::ClassicFrameSnapshot& placed = vrask::ClassicFrameSnapshot::Latest();
  const vrask::ClassicActorEntry* speaker = placed.FindEgoActor();
  ASSERT_NE(speaker, nullptr) << "no ego in the garden";
  const SDL_Point anchor{placed.TalkText(0).x, placed.TalkText(0).y};
  const int speakerX = speaker->x;
  Play(10);
  const std::vector<uint8_t> pixels = PlayAndRead(width, height);
  ASSERT_GT(vrask::ClassicFrameSnapshot::Latest().TalkTextCount(), 0) << "the line ended too soon";
  const vrask::ClassicTalkText& shown = vrask::ClassicFrameSnapshot::Latest().TalkText(0);
  ASSERT_EQ(Text({shown.x, shown.y}), Text(anchor)) << "the line moved";

  // The text is the only white in the garden.
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      if (c.r < 220 || c.g < 220 || c.b < 220) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no talk text drawn";
  const SDL_Point head = WindowPointOver(speakerX, anchor.y + 32);  // the ego is 48 rows tall, his lines begin at 80
  const int lineTop = WindowPointOver(anchor.x, anchor.y).y;
  const int twoRows = WindowPointOver(0, 2).y - WindowPointOver(0, 0).y;
  const std::string where = "text " + Text({left, top}) + " to " + Text({right, bottom}) + ", its anchor at " +
                            Text(anchor) + " (window row " + std::to_string(lineTop) + "), the ego's head at " +
                            Text(head);
  EXPECT_GE(bottom - top + 1, 30) << "letters of at least 30 pixels (5 x 7 glyphs 5 times as large): " << where;
  EXPECT_NEAR(top, lineTop, twoRows) << "the line does not begin at its anchor: " << where;
  EXPECT_LE(bottom, head.y) << "the text covers the head: " << where;
  EXPECT_TRUE(left <= head.x && head.x <= right) << "the text is not over the ego: " << where;
}

// The remastered look's own interface: the overlay draws its pointer with its
// tip where the cursor acts and its body below and to the right (orange over
// a hotspot, yellow elsewhere), a right click on the key opens the verb wheel with the
// objects table's verbs, and a click on "pick up" takes the key, which then
// fills the inventory's first entry by its item picture (700).
TEST_F(ProgramWindow, TheVerbWheelPicksUpTheKeyUnderTheDrawnCrosshair) {
  ASSERT_TRUE(StartProgram());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  PlayIntoTheHall();
  ASSERT_FALSE(game_->IsClassicShown());
  auto* overlay = dynamic_cast<UI::VraskOverlay*>(game_->GetTaskRootRef().GetOverlay());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(PlayUntilTheEgoStands());

  const SDL_Point floor = WindowPointOver(40, 130);
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(floor, floor, 1);
  Play(3);
  float x = 0, y = 0;
  overlay->GetCursorPosition(&x, &y);
  ASSERT_NEAR(x, floor.x, 1.0f);
  ASSERT_NEAR(y, floor.y, 1.0f);
  // Pixels of the pointer's body in the square below and right of its tip.
  const auto body = [&](const std::vector<uint8_t>& pixels, SDL_Point tip, bool (*is)(Rgb)) {
    int count = 0;
    for (int dy = 0; dy < 24; ++dy) {
      for (int dx = 0; dx < 24; ++dx) count += is(PixelAt(pixels, width, height, {tip.x + dx, tip.y + dy})) ? 1 : 0;
    }
    return count;
  };
  const auto yellow = [](Rgb c) { return c.r > 240 && c.g > 240 && c.b < 20; };
  const auto orange = [](Rgb c) { return c.r > 240 && c.g > 100 && c.g < 160 && c.b < 20; };
  EXPECT_GE(body(PlayAndRead(width, height), floor, yellow), 20) << "no yellow pointer";

  MovePointer(floor, key, 10);
  PlayUntil([&] { return overlay->GetHoveredObject() != 0; }, 60);
  const vrask::HostState& engine = vrask::vraskState().host;
  ASSERT_EQ(overlay->GetHoveredObject(), 100) << "the engine's mouse is at " << Text({engine.mouseX, engine.mouseY})
                                              << " " << Variables({20, 21});
  const std::vector<uint8_t> over = PlayAndRead(width, height);
  EXPECT_GE(body(over, key, orange), 20) << "no orange pointer";
  EXPECT_EQ(body(over, key, yellow), 0) << "the pointer over the key is still yellow";

  ClickAt(key, SDL_BUTTON_RIGHT);
  Play(2);
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 100);
  // The key's row: look at (slot 6) always, pick up (slot 7) while it lies there.
  EXPECT_EQ(overlay->GetWheelSlotMask(), (1u << 6) | (1u << 7));
  Play(15);  // the wheel has grown

  // The "pick up" icon: the middle of the arc of the ring the hit test gives slot 7.
  const qon::Vector2 centre = overlay->GetWheelCentre();
  const float radius = overlay->GetWheelRadius() * overlay->GetUiScale();
  std::vector<SDL_Point> arc;
  for (int step = 0; step < 360; ++step) {
    const float angle = static_cast<float>(step) * 3.14159265f / 180.0f;
    const qon::Vector2 at(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
    if (overlay->VerbWheelHitTest(at) == 7) arc.push_back({static_cast<int>(at.x), static_cast<int>(at.y)});
  }
  const SDL_Point pickUp = arc.empty() ? SDL_Point{-1, -1} : arc[arc.size() / 2];
  ASSERT_GE(pickUp.x, 0) << "no pick-up icon on the wheel";
  MovePointer(key, pickUp, 5);
  Play(2);
  ASSERT_EQ(overlay->GetWheelHighlight(), 7);
  // The demo's pick-up icon is a skin-coloured hand on a navy disc.
  const std::vector<uint8_t> wheel = PlayAndRead(width, height);
  int hand = 0;
  for (int dy = -40; dy <= 40; ++dy) {
    for (int dx = -40; dx <= 40; ++dx) {
      const Rgb c = PixelAt(wheel, width, height, {pickUp.x + dx, pickUp.y + dy});
      if (c.r > 200 && c.g > 160 && c.b > 130 && c.r > c.b + 40) ++hand;
    }
  }
  EXPECT_GT(hand, 20) << "no pick-up icon drawn about " << Text({pickUp.x, pickUp.y});
  ClickAt(pickUp);
  Play(2);
  EXPECT_FALSE(overlay->IsWheelOpen());
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1; }, 30));
  EXPECT_EQ(overlay->GetInventoryEntries()[0].object, 100);
  EXPECT_EQ(overlay->GetInventoryEntries()[0].itemKey, 700);
}

// The same by pad, on SDL's virtual game controller plugged in while the
// program runs: with the cursor on the key, X opens the wheel there (and the
// pad takes over the input), the d-pad steps the highlight to "pick up" and
// A chooses it. SDL drops a joystick's changes while none of the program's
// windows has the keyboard focus; on the display the window tests share (no
// window manager) another test's window may have it, so the test lets the
// pad through in the background.
TEST_F(ProgramWindow, TheVirtualPadOpensTheWheelOnTheKeyAndPicksItUp) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  ASSERT_TRUE(StartProgram());
  // The program's run loop turns the pads on as it starts; the tests run its
  // frames one by one and do so themselves.
  ASSERT_NE(HostGetInputController(), nullptr);
  HostGetInputController()->SetPadsEnabled(true);
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(device);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  // SDL's virtual controller's buttons: a 0, x 2, d-pad right 14.
  const auto press = [&](int button) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    Play(2);
    SDL_JoystickSetVirtualButton(pad, button, 0);
    Play(2);
  };
  PlayIntoTheHall();
  ASSERT_FALSE(game_->IsClassicShown());
  auto* overlay = dynamic_cast<UI::VraskOverlay*>(game_->GetTaskRootRef().GetOverlay());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(PlayUntilTheEgoStands());
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(key, key, 1);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 100; }, 60));

  press(2);
  ASSERT_NE(overlay->GetInputMode() & 0x20u, 0u) << "the pad did not take over the input";
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 100);
  EXPECT_EQ(overlay->GetWheelSlotMask(), (1u << 6) | (1u << 7));
  for (int step = 0; step < 4 && overlay->GetWheelHighlight() != 7; ++step) {
    press(14);
    Play(10);  // held steps come a third of a second apart
  }
  ASSERT_EQ(overlay->GetWheelHighlight(), 7);
  press(0);
  EXPECT_FALSE(overlay->IsWheelOpen());
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1; }, 30));
  EXPECT_EQ(overlay->GetInventoryEntries()[0].itemKey, 700);
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
}

// A quick player moves and presses before the program's next frame: the press
// acts on what is under the pointer where it went down. With the wheel open on
// the door and "go through" (its default) highlighted, the pointer goes onto
// the eye and presses there at once: the ego looks ("Nothing special.") and
// stays in the hall. Then "p", and the pointer goes onto the key, a motion for
// every step of the way, and presses there at once: he picks the key up.
TEST_F(ProgramWindow, APressRightAfterAMoveActsWhereThePointerWent) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  auto* overlay = dynamic_cast<UI::VraskOverlay*>(game_->GetTaskRootRef().GetOverlay());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(PlayUntilTheEgoStands());
  const SDL_Point door = WindowPointOver(296, 90);
  MovePointer(door, door, 1);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 101; }, 60));
  ClickAt(door, SDL_BUTTON_RIGHT);
  Play(2);
  ASSERT_TRUE(overlay->IsWheelOpen());
  ASSERT_EQ(overlay->GetWheelObject(), 101);
  Play(15);  // the wheel has grown
  ASSERT_EQ(overlay->GetWheelHighlight(), 0) << "not \"go through\"";
  // The eye: the middle of the arc of the ring the hit test gives "look at" (slot 6).
  const qon::Vector2 centre = overlay->GetWheelCentre();
  const float radius = overlay->GetWheelRadius() * overlay->GetUiScale();
  std::vector<SDL_Point> arc;
  for (int step = 0; step < 360; ++step) {
    const float angle = static_cast<float>(step) * 3.14159265f / 180.0f;
    const qon::Vector2 at(centre.x + std::cos(angle) * radius, centre.y + std::sin(angle) * radius);
    if (overlay->VerbWheelHitTest(at) == 6) arc.push_back({static_cast<int>(at.x), static_cast<int>(at.y)});
  }
  ASSERT_FALSE(arc.empty()) << "no eye on the wheel";
  const SDL_Point eye = arc[arc.size() / 2];
  float x = 0.0f, y = 0.0f;
  overlay->GetCursorPosition(&x, &y);
  MovePointer({static_cast<int>(x), static_cast<int>(y)}, eye, 6);
  ClickAt(eye);
  Play(2);
  EXPECT_FALSE(overlay->IsWheelOpen());
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 300))
      << Variables({4, 139});
  EXPECT_NE(std::string(vrask::ClassicFrameSnapshot::Latest().TalkText(0).text).find("Nothing special."),
            std::string::npos)
      << "the ego says \"" << vrask::ClassicFrameSnapshot::Latest().TalkText(0).text << "\"";
  EXPECT_EQ(vrask::readVariable(4), 1) << "the ego went through the door";
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() == 0; }, 300));
  ASSERT_TRUE(PlayUntilTheEgoStands());

  Press('p');
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(eye, key, 10);
  ClickAt(key);
  EXPECT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
}

// The verb bar with the remastered art: the overlay draws the classic verb
// area again under the room, a black band with the nine captions in cells
// over the engine's own verb boxes. The pointer over "pick up" there lights
// its caption (as the engine lights the verb), a click on it is the engine's
// verb click, and a click on the key then takes it.
TEST_F(ProgramWindow, TheVerbBarPicksUpTheKeyWhereItsCaptionIsDrawn) {
  ASSERT_TRUE(StartProgram());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  PlayIntoTheHall();
  ASSERT_FALSE(game_->IsClassicShown());
  game_->GetMutableOptions().SetInterfaceFlagA(1);
  auto* overlay = dynamic_cast<UI::VraskOverlay*>(game_->GetTaskRootRef().GetOverlay());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(PlayUntilTheEgoStands());
  Play(5);  // the play area takes the verb rows in
  ASSERT_NE(overlay->GetControlMode() & UI::VraskOverlay::kVerbBarMode, 0u);
  ASSERT_NE(overlay->GetControlMode() & UI::VraskOverlay::kRemasteredArt, 0u);
  // Where the bar draws "pick up" (verb 9), in window pixels; the engine's box
  // of that verb (classic 72-88, 152-167) lies in it.
  float cellRect[4] = {};
  ASSERT_TRUE(verb_bar_probe::CaptionCell(overlay, 9, cellRect)) << "the verb bar shows no pick-up caption";
  const struct {
    float x, y, width, height;
  } cell{cellRect[0], cellRect[1], cellRect[2], cellRect[3]};
  const SDL_Point verb = WindowPointOver(80, 159);
  const auto inCell = [&](int x, int y) {
    return x >= cell.x && x < cell.x + cell.width && y >= cell.y && y < cell.y + cell.height;
  };
  ASSERT_TRUE(inCell(verb.x, verb.y)) << "the engine's pick-up box at " << Text(verb) << " is outside the cell at "
                                      << cell.x << "," << cell.y << " " << cell.width << "x" << cell.height;
  // The caption's pixels in the cell, by colour: unlit blue, lit orange; the rest black.
  struct Counts {
    int blue = 0, orange = 0, black = 0, other = 0;
  };
  const auto count = [&](const std::vector<uint8_t>& pixels) {
    Counts c;
    for (int y = static_cast<int>(cell.y) + 1; y < static_cast<int>(cell.y + cell.height) - 1; ++y) {
      for (int x = static_cast<int>(cell.x) + 1; x < static_cast<int>(cell.x + cell.width) - 1; ++x) {
        const Rgb p = PixelAt(pixels, width, height, {x, y});
        if (p.r < 30 && p.g > 40 && p.g < 100 && p.b > 110) ++c.blue;
        else if (p.r > 230 && p.g > 100 && p.g < 170 && p.b < 70) ++c.orange;
        else if (p.r < 8 && p.g < 8 && p.b < 8) ++c.black;
        else ++c.other;
      }
    }
    return c;
  };
  const SDL_Point floor = WindowPointOver(40, 130);
  MovePointer(floor, floor, 1);
  Play(3);
  const Counts unlit = count(PlayAndRead(width, height));
  EXPECT_GT(unlit.blue, 20) << "no blue caption in the pick-up cell";
  EXPECT_EQ(unlit.orange, 0);
  EXPECT_GT(unlit.black, unlit.blue) << "the cell's band is not black";

  MovePointer(floor, verb, 5);
  Play(3);
  const Counts lit = count(PlayAndRead(width, height));
  EXPECT_GT(lit.orange, 20) << "the caption under the pointer is not lit";
  EXPECT_EQ(lit.blue, 0);

  ClickAt(verb);
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(139) == 9; }, 30)) << Variables({139, 140});
  const SDL_Point key = WindowPointOver(104, 116);
  MovePointer(verb, key, 10);
  Play(3);
  ClickAt(key);
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetInventoryEntries().Count() == 1; }, 30));
  EXPECT_EQ(overlay->GetInventoryEntries()[0].itemKey, 700);
}
// "Talk to" the butler brings the engine's three questions; the overlay's
// dialogue list shows them as lines under the room, and a click on the first
// line chooses it: the engine's choices go and the ego asks the question.
TEST_F(ProgramWindow, TheDialogueListShowsTheButlersQuestionsAndAClickChoosesOne) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  DialogTask* dialog = game_->GetTaskRootRef().GetDialog();
  ASSERT_TRUE(dialog_probe::Started(dialog));
  EXPECT_FALSE(dialog->IsShowing());

  Press('t');
  ClickOn(236, 100);  // the butler
  const auto verbs = [] {
    std::string text;
    namespace r = vrask::verb_record;
    for (int slot = 1; slot < vrask::verbSlotCount(); ++slot) {
      const uint8_t* v = vrask::verbRecord(slot);
      if (v[r::kId] == 0) continue;
      text += " [" + std::to_string(v[r::kId]) + " mode " + std::to_string(v[r::kMode]) + " kind " +
              std::to_string(v[r::kKind]) + " save " + std::to_string(v[r::kSaveId]) + " c " +
              std::to_string(v[r::kCentred]) + " x " + std::to_string(static_cast<int16_t>(v[r::kX] | v[r::kX + 1] << 8)) +
              " b " + std::to_string(static_cast<int16_t>(v[r::kBottom] | v[r::kBottom + 1] << 8)) + "]";
    }
    return text;
  };
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().DialogChoiceCount() == 3; }, 100))
      << Variables({139, 140}) << verbs();
  Play(2);
  ASSERT_TRUE(dialog->IsShowing());
  EXPECT_TRUE(game_->GetTaskRootRef().IsDialogShowing());
  SDL_Point lines[3];
  std::string texts[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(dialog_probe::ChoiceLine(dialog, i, &lines[i].x, &lines[i].y, &texts[i])) << i;
  }
  SDL_Point hidden;
  std::string none;
  EXPECT_FALSE(dialog_probe::ChoiceLine(dialog, 3, &hidden.x, &hidden.y, &none));
  EXPECT_EQ(texts[0], "Who are you?");
  EXPECT_EQ(texts[2], "Goodbye.");
  EXPECT_LT(lines[0].y, lines[1].y);
  EXPECT_LT(lines[1].y, lines[2].y);

  MovePointer(lines[0], lines[0], 1);
  Play(2);
  ClickAt(lines[0]);
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().DialogChoiceCount() == 0; }, 300));
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 300));
  Play(2);
  EXPECT_FALSE(dialog->IsShowing());
}

// The demo's rooms bring their effects. In the hall the table's light scrolls
// (its one animation is cut into four parts once it moves) and the key and the
// door have hotspot pictures. The garden's mist shows at once on entry and
// fades out; its welcome blacks out the room behind the ego, then the ego too,
// then brings the light back.
TEST_F(ProgramWindow, TheHallsLightAndHotspotsAndTheGardensMistAndDarkness) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  auto* effects = dynamic_cast<SceneEffectHandlerManager*>(game_->Subsystems().effects.get());
  ASSERT_NE(effects, nullptr);
  const auto find = [&]<typename T>(T*) -> T* {
    for (uint32_t i = 0; i < effects->GetManager().GetHandlerCount(); ++i) {
      if (auto* handler = dynamic_cast<T*>(effects->GetManager().GetHandler(i))) return handler;
    }
    return nullptr;
  };
  const AnimationHandler* light = find(static_cast<AnimationHandler*>(nullptr));
  ASSERT_NE(light, nullptr);
  ASSERT_EQ(light->GetEntryCount(), 1u);
  EXPECT_EQ(light->GetEntry(0).sprites->GetCount(), 0u);  // flushed with the frame
  EXPECT_NE(light->GetEntry(0).phaseU, 0.0f);
  const ObjectHighlighting* hotspots = find(static_cast<ObjectHighlighting*>(nullptr));
  ASSERT_NE(hotspots, nullptr);
  // The reveal lights every object a player can use: each has its picture
  // and glows while the reveal is held.
  const auto revealed = [&] {
    std::vector<int> lit;
    const ObjectHighlighting* handler = find(static_cast<ObjectHighlighting*>(nullptr));  // each room has its own
    if (handler == nullptr) return lit;
    for (const ObjectHighlighting::Record& record : handler->GetRecords()) {
      if (ObjectHighlighting::IsHighlightable(record.object, vrask::ClassicFrameSnapshot::Latest())) {
        lit.push_back(record.object.object);
      }
    }
    std::sort(lit.begin(), lit.end());
    return lit;
  };
  EXPECT_EQ(revealed(), (std::vector<int>{100, 101, 104, 105})) << "the key, the door, the butler, the cabinet";

  Press('p');
  ClickOn(104, 116);  // the key
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300));
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 2 && game_->GetState() == kGameRunning; }, 600));
  const TransitionHandler* mist = find(static_cast<TransitionHandler*>(nullptr));
  ASSERT_NE(mist, nullptr);
  ASSERT_EQ(mist->GetEntryCount(), 1u);
  Play();  // its first update
  EXPECT_TRUE(mist->GetEntry(0).active && mist->GetEntry(0).fadingOut);
  EXPECT_EQ(revealed(), (std::vector<int>{102, 103})) << "the lamp, the gate";

  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  const auto shirt = [&](const std::vector<uint8_t>& pixels) {
    const SceneActor* ego = game_->GetRendering().GetScene()->GetRoomScene()->GetActorSlots()->Get(1);
    int count = 0;
    if (ego == nullptr) return count;
    const int egoX = static_cast<int>(ego->GetPosition().x), egoY = static_cast<int>(ego->GetPosition().y);
    const float cameraX = game_->GetRendering().GetScene()->GetRoomScene()->GetCameraX();
    for (int y = egoY - 33; y <= egoY - 21; ++y) {
      for (int x = egoX - 10; x <= egoX + 10; ++x) {
        const Rgb c = PixelAt(pixels, kWidth, kHeight, WindowPointOver(x - static_cast<int>(cameraX), y));
        if (c.b >= 120 && c.b >= c.r + 60) ++count;
      }
    }
    return count;
  };
  const SDL_Point ground = WindowPointOver(20, 100);  // under his line of talk, beside him
  ASSERT_TRUE(PlayUntil([&] { return snapshot.midBlack != 0 && snapshot.allBlack == 0; }, 150));
  std::vector<uint8_t> pixels = PlayAndRead(kWidth, kHeight);
  EXPECT_EQ(Colour(PixelAt(pixels, kWidth, kHeight, ground)), Colour({0, 0, 0})) << "the garden behind the ego";
  EXPECT_GT(shirt(pixels), 0) << "the ego in front of the dark garden";
  ASSERT_TRUE(PlayUntil([&] { return snapshot.allBlack != 0; }, 60));
  pixels = PlayAndRead(kWidth, kHeight);
  EXPECT_EQ(shirt(pixels), 0) << "the ego is dark too";
  ASSERT_TRUE(PlayUntil([&] { return snapshot.midBlack == 0 && snapshot.allBlack == 0; }, 60));
  pixels = PlayAndRead(kWidth, kHeight);
  EXPECT_NE(Colour(PixelAt(pixels, kWidth, kHeight, ground)), Colour({0, 0, 0})) << "the garden lit again";
  EXPECT_FALSE(mist->GetEntry(0).active) << "the mist fades out in 2.5 s";
}

// The garden's own effects as a player meets them on entering it. A firework
// bursts over the trees on the right (its flash and ring are gone a few
// seconds later); once the welcome is over and the ego stands at the gate,
// the wet path mirrors him under his feet (his blue-grey trousers show
// faintly in the green below him, not beside him) and the trees' cool shade lights him:
// the garden's volume lighting multiplies his colours by twice its shade
// there, 0x6c788c, so his shirt (0x3060c0) shows as about (41, 90, 211).
TEST_F(ProgramWindow, TheGardensFireworkReflectionAndShade) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  auto* effects = dynamic_cast<SceneEffectHandlerManager*>(game_->Subsystems().effects.get());
  ASSERT_NE(effects, nullptr);
  const ExplosionEffect* firework = effects->GetManager().GetExplosionEffect();
  ASSERT_NE(firework, nullptr);
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 2 && game_->GetState() == kGameRunning; }, 600));

  // The burst's middle: (1500, 280) of a 1920 x 1080 picture, classic (250, 37).
  const SDL_Point burst = WindowPointOver(250, 37);
  const Rgb flash = PixelAt(PlayAndRead(kWidth, kHeight), kWidth, kHeight, burst);
  EXPECT_LT(firework->parameters.elapsed, 0.6f) << "read after the flash";
  ASSERT_TRUE(PlayUntil([&] { return firework->parameters.elapsed >= 8.0f; }, 600));
  const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
  ASSERT_NE(ego, nullptr);
  ASSERT_EQ(ego->animationBit1, 0) << "the ego still walks";
  const SDL_Point feet{ego->x, ego->y};
  const std::vector<uint8_t> pixels = PlayAndRead(kWidth, kHeight);
  const Rgb sky = PixelAt(pixels, kWidth, kHeight, burst);
  EXPECT_GE(flash.r, 200) << "the flash: " << Colour(flash);
  EXPECT_GE(flash.r, sky.r + 100) << "the flash " << Colour(flash) << " against the sky later " << Colour(sky);

  // The shirt's middle, 27 rows over his feet (he is 48 rows tall).
  const Rgb shirt = PixelAt(pixels, kWidth, kHeight, WindowPointOver(feet.x, feet.y - 27));
  EXPECT_NEAR(shirt.r, 41, 10) << "the shirt in the shade: " << Colour(shirt);
  EXPECT_NEAR(shirt.g, 90, 10) << "the shirt in the shade: " << Colour(shirt);
  EXPECT_NEAR(shirt.b, 211, 10) << "the shirt in the shade: " << Colour(shirt);

  // The mirrored ego, 12 rows under his feet (his blue-grey trousers: he is
  // 48 rows tall), against the path 20 columns on.
  const Rgb mirrored = PixelAt(pixels, kWidth, kHeight, WindowPointOver(feet.x, feet.y + 12));
  const Rgb path = PixelAt(pixels, kWidth, kHeight, WindowPointOver(feet.x + 20, feet.y + 12));
  EXPECT_GE(mirrored.b, path.b + 15) << "under the feet " << Colour(mirrored) << ", beside " << Colour(path);
  EXPECT_LE(mirrored.b, shirt.b - 30) << "the reflection shows fainter than the ego: " << Colour(mirrored);
}

// F1 cross-fades from the remastered look (the room across the whole width)
// to the classic one (the classic screen pillarboxed at 4:3) over 0.7 s,
// the picture narrowing through the frames in between; a second F1 fades back.
TEST_F(ProgramWindow, F1CrossFadesBetweenTheLooks) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_EQ(game_->GetCurrentRoom(), 1) << "the hall's remastered data did not load: it plays only in the classic look";
  const int row = kHeight / 3;  // room picture in both looks, clear of the cursor and the figures
  const int classicWidth = kHeight * 4 / 3;
  const std::pair<int, int> remastered{0, kWidth - 1};
  const std::pair<int, int> classic{(kWidth - classicWidth) / 2, (kWidth + classicWidth) / 2 - 1};
  ASSERT_EQ(PictureColumns(PlayAndRead(kWidth, kHeight), kWidth, kHeight, row), remastered);

  for (const bool toClassic : {true, false}) {
    SCOPED_TRACE(toClassic ? "to the classic look" : "back to the remastered look");
    PushKey(SDLK_F1);
    int fading = 0, narrower = 0;
    float lastWeight = toClassic ? 0.0f : 1.0f;
    int lastWidth = toClassic ? kWidth : classicWidth;
    for (int frame = 0; frame < 30; ++frame) {
      const std::pair<int, int> columns = PictureColumns(PlayAndRead(kWidth, kHeight), kWidth, kHeight, row);
      const float weight = game_->GetClassicPictureWeight();
      const int width = columns.second - columns.first + 1;
      EXPECT_TRUE(toClassic ? weight >= lastWeight && width <= lastWidth : weight <= lastWeight && width >= lastWidth)
          << "frame " << frame << ": weight " << weight << " width " << width;
      // The weight may keep a residue below the picture's threshold once the blend has arrived.
      if (weight > 0.0001f && weight < 1.0f) ++fading;
      if (width > classicWidth && width < kWidth) ++narrower;
      lastWeight = weight, lastWidth = width;
    }
    EXPECT_EQ(fading, 20) << "0.7 s of 1/30 s frames";
    EXPECT_GE(narrower, 10) << "the picture jumped between the looks";
    EXPECT_EQ(game_->IsClassicShown(), toClassic);
    EXPECT_EQ(PictureColumns(PlayAndRead(kWidth, kHeight), kWidth, kHeight, row), toClassic ? classic : remastered);
  }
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

// Two runs of the program: in the first the user moves the window and
// closes it; the second opens it there, at its size, windowed.
TEST_F(ProgramWindow, TheWindowReopensWhereItWasLeft) {
#if ZEMBROLIA_SANITIZE
  // Each run ends with SDL's quit, which unloads the GL driver; blocks the
  // driver never freed then carry no module to suppress them by.
  LeakCheckPausedForTheGlDriver paused;
#endif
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

// Escape in the game opens the pause menu over it; Escape again resumes.
TEST_F(ProgramWindow, EscapeOpensThePauseMenuAndEscapeAgainResumes) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(
      [] {
        const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
        return menu != nullptr && menu->IsPauseMenu() && menu->IsInputEnabled();
      },
      100));
  EXPECT_EQ(menus->GetTop(), static_cast<Task*>(UI::MainMenuTask::GetActive()));
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([] { return UI::MainMenuTask::GetActive() == nullptr; }, 100));
  ASSERT_NE(menus->GetTop(), nullptr);
  EXPECT_STREQ(menus->GetTop()->GetName().CStr(), "VraskGameTask");
}

// The title menu in the demo's pictures: when the room has faded in the
// new-game door has the focus and its glow lights it (the door's leaf alone is
// a darker brown, red below 150); the wall beside it keeps the room's dark blue.
TEST_F(ProgramWindow, TheTitleMenuShowsItsRoomWithTheFocusedDoorGlowing) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());
  // The room's 1920 x 1080 frame, scaled to the window and centred in it.
  const float s = std::min(menu->GetScaleX(), menu->GetScaleY());
  const float left = (kWidth - 1920.0f * s) / 2.0f, top = (kHeight - 1080.0f * s) / 2.0f;
  const auto at = [&](float x, float y) {
    return PixelAt(pixels, kWidth, kHeight, SDL_Point{static_cast<int>(left + x * s), static_cast<int>(top + y * s)});
  };
  const Rgb door = at(361 + 150, 95 + 354);  // the leaf between its two panels
  EXPECT_TRUE(door.r >= 150 && door.r > door.g && door.g > door.b) << "door " << Colour(door);
  const Rgb wall = at(1080, 60);
  EXPECT_TRUE(wall.r <= 80 && wall.b >= 50 && wall.b > wall.r) << "wall " << Colour(wall);
}

// A message box over the title menu in the demo's pictures: its background
// is the bundle's flat parchment picture, the focused first button a blue box
// around its caption, and the room outside the box darkened by half.
TEST_F(ProgramWindow, AMessageBoxDrawsItsPictureOverTheDarkenedTitleRoom) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  const float s = std::min(menu->GetScaleX(), menu->GetScaleY());
  const float left = (kWidth - 1920.0f * s) / 2.0f, top = (kHeight - 1080.0f * s) / 2.0f;
  const auto screen = [&](float x, float y) {
    return SDL_Point{static_cast<int>(left + x * s), static_cast<int>(top + y * s)};
  };
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  ASSERT_FALSE(pixels.empty());
  const SDL_Point wallAt = screen(1080, 60);  // above the box
  const Rgb wallBefore = PixelAt(pixels, kWidth, kHeight, wallAt);

  auto* box = dynamic_cast<UI::MessageBoxTask*>(
      UI::MessageBoxTask::ShowStandard("MENU_QUIT_CONFIRM", 0.0f, 2, nullptr, nullptr, nullptr, 0));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(PlayUntil([box] { return box->IsInputEnabled(); }, 300));
  ASSERT_FALSE(box->IsPlain()) << "the box found no picture or no font";
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());

  const Rgb paper = PixelAt(pixels, kWidth, kHeight, screen(335 + 40, 129 + 40));
  EXPECT_TRUE(paper.r >= 200 && paper.g >= 190 && paper.b >= 160 && paper.b < paper.r) << "paper " << Colour(paper);
  const Rgb wall = PixelAt(pixels, kWidth, kHeight, wallAt);
  EXPECT_NEAR(wall.b, wallBefore.b / 2, 12) << "wall " << Colour(wallBefore) << " then " << Colour(wall);
  // The yes button's box, just inside its left edge, half way down.
  SDL_Point yesAt{};
  ASSERT_TRUE(message_box_probe::FocusedButtonEdge(box, 0, &yesAt.x, &yesAt.y)) << "yes has no focus";
  const Rgb blue = PixelAt(pixels, kWidth, kHeight, yesAt);
  EXPECT_TRUE(blue.b >= 180 && blue.g >= 80 && blue.g <= 160 && blue.r <= 60) << "yes " << Colour(blue);
}

// The title's computer opens the load menu and its bonus door the bonus
// menu, by the keyboard, in the demo's pictures: the terminal is dark green
// with the first (empty) row lit half green; Return on the bonus menu's
// concept art opens the viewer, which shows the lock (nothing is unlocked in
// a new profile). Escape leaves each, back to the title.
TEST_F(ProgramWindow, TheTitleOpensTheLoadAndBonusMenusByKeyboard) {
  chooseNewGame_ = false;
  ASSERT_TRUE(StartProgram());
  const auto titleWaits = [] {
    const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
    return menu != nullptr && menu->IsInputEnabled();
  };
  ASSERT_TRUE(PlayUntil(titleWaits, 900));
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);  // bonus, options, quit, load
  Press(SDLK_RETURN);
  int mode = -1;
  std::string firstLine;
  float s = 0.0f;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &s); }, 300));
  EXPECT_EQ(mode, 1) << "not the load mode";
  EXPECT_EQ(firstLine, "Autosave:\\>");
  const float left = (kWidth - 1920.0f * s) / 2.0f, top = (kHeight - 1080.0f * s) / 2.0f;
  const auto screen = [&](float x, float y) {
    return SDL_Point{static_cast<int>(left + x * s), static_cast<int>(top + y * s)};
  };
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());
  const Rgb terminal = PixelAt(pixels, kWidth, kHeight, screen(1700, 1000));
  EXPECT_TRUE(terminal.g > terminal.r && terminal.g > terminal.b && terminal.g < 80) << "terminal " << Colour(terminal);
  const Rgb row = PixelAt(pixels, kWidth, kHeight, screen(1200, 300));
  EXPECT_TRUE(row.g >= 90 && row.r <= 60 && row.b <= 60) << "first row " << Colour(row);
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(titleWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Save Load Menu"));

  for (int i = 0; i < 3; ++i) Press(SDLK_LEFT);  // quit, options, bonus
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  Press(SDLK_RETURN);  // the concept art has the focus
  bool unlocked = true, picture = false;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::ViewerWaits(menus->GetTop(), &unlocked, &picture); }, 300));
  EXPECT_FALSE(unlocked);
  EXPECT_TRUE(picture) << "no lock picture";
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(titleWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Bonus Menu"));
}

// The computer a player sees in the title room is the way to the saved games:
// a click on the middle of its dark screen (found in the staged room picture
// by the screen's colour) opens the load menu.
TEST_F(ProgramWindow, AClickOnTheTitlesComputerOpensTheLoadMenu) {
  png_image room{};
  room.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&room, ZEM_DEMO_ARCHIVE_DIR "/textures/ui/rooms/title_room.png"))
      << room.message;
  room.format = PNG_FORMAT_RGB;
  ASSERT_EQ(room.width, 1920u);
  std::vector<uint8_t> texels(PNG_IMAGE_SIZE(room));
  ASSERT_TRUE(png_image_finish_read(&room, nullptr, texels.data(), 0, nullptr)) << room.message;
  double sumX = 0.0, sumY = 0.0, count = 0.0;
  for (uint32_t y = 0; y < room.height; ++y) {
    for (uint32_t x = 0; x < room.width; ++x) {
      const uint8_t* p = &texels[(static_cast<size_t>(y) * room.width + x) * 3];
      if (p[0] == 0x1c && p[1] == 0x22 && p[2] == 0x20) sumX += x, sumY += y, ++count;
    }
  }
  ASSERT_GT(count, 1000.0) << "no computer screen in the title room";
  const float screenX = static_cast<float>(sumX / count), screenY = static_cast<float>(sumY / count);

  ASSERT_TRUE(StartAtTheTitleMenu());
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  const float s = std::min(menu->GetScaleX(), menu->GetScaleY());
  const float left = (kWidth - 1920.0f * s) / 2.0f, top = (kHeight - 1080.0f * s) / 2.0f;
  ClickAtWindowPoint(SDL_Point{static_cast<int>(left + screenX * s), static_cast<int>(top + screenY * s)});
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  int mode = -1;
  std::string firstLine;
  float scale = 0.0f;
  ASSERT_TRUE(
      PlayUntil([&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &scale); }, 300))
      << "the computer at (" << screenX << ", " << screenY << ") opened nothing";
  EXPECT_EQ(mode, 1) << "not the load mode";
}

// Saving from the pause menu in the hall: right twice from "resume" to the
// computer, Return; the save menu starts at slot "a", Return saves there. The
// menu stays open, the slot file is written by the save worker, and the shell
// refreshes the row, which then names the hall.
TEST_F(ProgramWindow, APauseMenuSaveShowsTheHallInItsRow) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayUntil([&] { return game_->IsSaveAllowed(); }, 100)) << "the hall should allow saving";
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(
      [] {
        const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
        return menu != nullptr && menu->IsPauseMenu() && menu->IsInputEnabled() && menu->IsSaveAllowed();
      },
      100));
  Press(SDLK_RIGHT);  // load
  Press(SDLK_RIGHT);  // save
  Press(SDLK_RETURN);
  int mode = -1;
  std::string firstLine;
  float s = 0.0f;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &s); }, 300));
  EXPECT_EQ(mode, 0) << "not the save mode";
  EXPECT_EQ(firstLine, "a:\\> [Empty]");
  Press(SDLK_RETURN);
  // The save worker runs on its own clock: frames with a little real time between them.
  const bool shown = PlayInRealTimeUntil(
      [&] { Play(); },
      [&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &s) && firstLine != "a:\\> [Empty]"; },
      10);
  EXPECT_TRUE(shown) << "the row was not refreshed: " << firstLine;
  EXPECT_EQ(firstLine, "a:\\> The hall");
  EXPECT_TRUE(std::filesystem::exists(userRoot_ + "/Fallowmere/Zembrolia/savegame.001"));
}

// The mouse in the load menu: a click on the down arrow scrolls the rows by
// one slot, a click on the back button returns to the title.
TEST_F(ProgramWindow, TheMouseScrollsTheLoadMenuAndLeavesIt) {
  chooseNewGame_ = false;
  ASSERT_TRUE(StartProgram());
  const auto titleWaits = [] {
    const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
    return menu != nullptr && menu->IsInputEnabled();
  };
  ASSERT_TRUE(PlayUntil(titleWaits, 900));
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);
  Press(SDLK_RETURN);
  int mode = -1;
  std::string firstLine;
  float s = 0.0f;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &s); }, 300));
  const float left = (kWidth - 1920.0f * s) / 2.0f, top = (kHeight - 1080.0f * s) / 2.0f;
  const auto screen = [&](float x, float y) {
    return SDL_Point{static_cast<int>(left + x * s), static_cast<int>(top + y * s)};
  };
  ASSERT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 0);
  ClickAtWindowPoint(screen(1378 + 39, 598 + 39));  // the down arrow: 48 + 2 x 15 square
  EXPECT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 1);
  ClickAtWindowPoint(screen(529 + 30, 722 + 30));  // the back button
  ASSERT_TRUE(PlayUntil(titleWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Save Load Menu"));
}

// A pad drives the same menus: the d-pad moves along the title's objects and
// the load menu's rows (down on the third row scrolls), A chooses, B goes back.
TEST_F(ProgramWindow, APadDrivesTheLoadAndBonusMenus) {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  chooseNewGame_ = false;
  ASSERT_TRUE(StartProgram());
  ASSERT_NE(HostGetInputController(), nullptr);
  HostGetInputController()->SetPadsEnabled(true);
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(device);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  // SDL's virtual controller's buttons: a 0, b 1, d-pad down 12, left 13, right 14.
  constexpr int kA = 0, kB = 1, kDown = 12, kLeft = 13, kRight = 14;
  const auto press = [&](int button) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    Play(2);
    SDL_JoystickSetVirtualButton(pad, button, 0);
    Play(4);
  };
  const auto titleWaits = [] {
    const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
    return menu != nullptr && menu->IsInputEnabled();
  };
  ASSERT_TRUE(PlayUntil(titleWaits, 900));
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  for (int i = 0; i < 4; ++i) press(kRight);
  press(kA);
  int mode = -1;
  std::string firstLine;
  float s = 0.0f;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &s); }, 300));
  EXPECT_EQ(mode, 1);
  press(kDown);
  press(kDown);
  EXPECT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 0) << "scrolled before the third row";
  press(kDown);
  EXPECT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 1);
  press(kB);
  ASSERT_TRUE(PlayUntil(titleWaits, 300));

  for (int i = 0; i < 3; ++i) press(kLeft);
  press(kA);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  press(kA);
  bool unlocked = true, picture = false;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::ViewerWaits(menus->GetTop(), &unlocked, &picture); }, 300));
  press(kB);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  press(kB);
  ASSERT_TRUE(PlayUntil(titleWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Bonus Menu"));
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(device);
}

// The menu on top of the stack when it is the one named and waits for input.
UI::MenuTask* WaitingMenu(Game& game, const char* name) {
  TaskStack* menus = game.GetTaskRootRef().GetMenuStack();
  Task* top = menus != nullptr ? menus->GetTop() : nullptr;
  auto* menu = dynamic_cast<UI::MenuTask*>(top);
  return menu != nullptr && menu->GetName().GetHash() == qon::HashName(name) && menu->IsInputEnabled() ? menu
                                                                                                        : nullptr;
}

// Frames of a scripted run on the test clock, 1/30 s each, until done holds; false after limit.
bool PlayOn(SdlGame& game, const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !done(); ++i) {
    game.AdvanceClock(kFrameSeconds);
    g_nowMs += 33;
    game.RunFrame();
  }
  return done();
}

// Title, options and settings driven by the keys as a player does: the
// music's version chosen in the settings menu is written when the menu is
// left and comes back at the next start.
TEST_F(ProgramWindow, ASettingChosenWithTheKeysSurvivesARestart) {
#if ZEMBROLIA_SANITIZE
  LeakCheckPausedForTheGlDriver paused;
#endif
  uint8_t result = 1;
  int32_t before = -1, chosen = -1, reread = -1;
  bool reached = false;
  std::string stage = "title", topName;
  {
    ScriptedRun first(std::move(wiring_.MakeSetup().subsystems), [&](ScriptedRun& game) {
      game.UseManualClock();
      const auto press = [&](SDL_Keycode key) {
        PushKey(key);
        PlayOn(game, [] { return false; }, 6);
      };
      const auto waitFor = [&](const char* name) {
        return PlayOn(game, [&] { return WaitingMenu(game, name) != nullptr; }, 900);
      };
      if (waitFor("Main Menu")) {
        stage = "options";
        press(SDLK_RIGHT);  // bonus
        press(SDLK_RIGHT);  // options
        press(SDLK_RETURN);
      }
      if (waitFor("Options Menu")) {
        stage = "settings";
        press(SDLK_DOWN);  // controls
        press(SDLK_DOWN);  // settings
        press(SDLK_RETURN);
      }
      if (waitFor("Settings Menu")) {
        stage = "back to the options";
        before = game.GetOptions().GetMusicMode();
        press(SDLK_DOWN);  // the art row's left arrow
        press(SDLK_DOWN);  // the music row's
        press(SDLK_RETURN);
        chosen = game.GetOptions().GetMusicMode();
        press(SDLK_ESCAPE);
        reached = waitFor("Options Menu");
      }
      Task* top = game.GetTaskRootRef().GetMenuStack()->GetTop();
      topName = top != nullptr ? top->GetName().CStr() : "(none)";
      game.Close();
    });
    RunGame(first, result);
  }
  ASSERT_EQ(result, 1) << "the first run failed";
  ASSERT_TRUE(reached) << "the keys did not lead through the menus and back: waiting for " << stage << " over "
                       << topName;
  EXPECT_EQ(before, 0) << "the music follows the look at first";
  EXPECT_EQ(chosen, 1) << "left from automatic wraps to the classic music";
  {
    ScriptedRun second(std::move(wiring_.MakeSetup().subsystems), [&](ScriptedRun& game) {
      game.UseManualClock();
      if (PlayOn(game, [&] { return WaitingMenu(game, "Main Menu") != nullptr; }, 900)) {
        reread = game.GetOptions().GetMusicMode();
      }
      game.Close();
    });
    RunGame(second, result);
  }
  EXPECT_EQ(result, 1) << "the second run failed";
  EXPECT_EQ(reread, 1);
}

// The demo's credits over the title menu, pushed on its context as the options
// menu does: after their first fade-in the screen is black but for the title's
// picture and lines; back ends them without a fade and the title menu is on
// top again.
TEST_F(ProgramWindow, TheDemoCreditsRollOverBlackAndBackEndsThem) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  UI::MainMenuTask* title = UI::MainMenuTask::GetActive();
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  // Faded out first, as a menu is before it opens the next.
  title->SetInputEnabled(false);
  title->StartFadeOut(nullptr, 0.0f, 0.1f);
  ASSERT_TRUE(PlayUntil([&] { return title->IsFadedOut(); }, 30));
  ASSERT_TRUE(menus->QueuePush(new UI::CreditsMenuTask(title->GetContext())));
  ASSERT_TRUE(PlayUntil([&] { return menus->HasTaskNamed(UI::CreditsMenuTask::kName); }, 10));
  const auto* credits = dynamic_cast<const UI::CreditsMenuTask*>(menus->GetTop());
  ASSERT_NE(credits, nullptr);
  ASSERT_NE(credits->GetCredits(), nullptr) << "the demo's credits did not load";
  Play(60);  // 2 s, 2.7 credit seconds: the first section has faded in
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());
  int lit = 0, dark = 0;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      const Rgb c = ::PixelAt(pixels, kWidth, kHeight, x, y);
      if (c.r + c.g + c.b <= 24) ++dark;
      if (c.r >= 150 && c.g >= 100) ++lit;
    }
  }
  const int samples = (kWidth / 2) * (kHeight / 2);
  EXPECT_GT(dark, samples * 8 / 10) << "the credits' backdrop is black";
  EXPECT_GT(lit, 50) << "the title's picture and lines show";
  const Rgb corner = ::PixelAt(pixels, kWidth, kHeight, 4, 4);
  EXPECT_LE(corner.r + corner.g + corner.b, 24) << "corner " << Colour(corner);

  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return !menus->HasTaskNamed(UI::CreditsMenuTask::kName); }, 10));
  EXPECT_EQ(menus->GetTop(), static_cast<Task*>(title));
}

// The options screen's last entry, by the keys: its credits roll, and Escape
// brings the options screen back, waiting for the keys again.
TEST_F(ProgramWindow, TheOptionsCreditsEntryRollsTheCreditsAndEscapeComesBack) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  const auto optionsWait = [&] {
    auto* top = dynamic_cast<UI::MenuTask*>(menus->GetTop());
    return top != nullptr && top->GetName().GetHash() == qon::HashName("Options Menu") && top->IsInputEnabled();
  };
  Press(SDLK_RIGHT);  // bonus
  Press(SDLK_RIGHT);  // options
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil(optionsWait, 300)) << "no options screen";
  for (int i = 0; i < 3; ++i) Press(SDLK_DOWN);  // controls, settings, credits
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return menus->GetTop() != nullptr && menus->GetTop()->GetName().GetHash() ==
                                                                      qon::HashName(UI::CreditsMenuTask::kName); },
                        300))
      << "the credits did not open";
  const auto* credits = dynamic_cast<const UI::CreditsMenuTask*>(menus->GetTop());
  ASSERT_NE(credits, nullptr);
  EXPECT_NE(credits->GetCredits(), nullptr) << "the demo's credits did not load";
  Play(30);
  Press(SDLK_ESCAPE);
  EXPECT_TRUE(PlayUntil(optionsWait, 300)) << "the options screen did not come back";
  EXPECT_FALSE(menus->HasTaskNamed(UI::CreditsMenuTask::kName));
}

// The bounding box on the window of the label bubbles' background (the demo's
// sentence background 0x202040, drawn over the room at 0.8 for the wheel's
// label) in the rows above `bottom` and the columns from `from` to `to`;
// {0, 0, 0, 0} when none shows there.
SDL_Rect NavyBubble(const std::vector<uint8_t>& pixels, int width, int height, int bottom, int from = 0,
                    int to = 1 << 30) {
  int left = width, top = height, right = -1, lowest = -1;
  for (int y = 0; y < std::min(bottom, height); ++y) {
    for (int x = std::max(from, 0); x < std::min(to, width); ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      if (!(c.b > c.r && c.b >= c.g + 10 && c.r < 70 && c.b > 40 && c.b < 100)) continue;
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), lowest = std::max(lowest, y);
    }
  }
  if (right < 0) return {0, 0, 0, 0};
  return {left, top, right - left + 1, lowest - top + 1};
}

// The labels a new player reads in the remastered look name what is under the
// pointer: over an object its name; on the wheel the verb under the pointer
// and the object the wheel was opened on (after looking at the butler, the
// wheel on the door names the door, not the butler); over a bare spot, once
// the last sentence has run (in the garden, after going through the door),
// nothing. Every bubble stays inside the window, the wheel's by the door at
// the window's right edge too.
TEST_F(ProgramWindow, TheLabelsNameWhatIsUnderThePointerAndStayInsideTheWindow) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  auto* overlay = dynamic_cast<UI::VraskOverlay*>(game_->GetTaskRootRef().GetOverlay());
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(PlayUntilTheEgoStands());
  const auto label = [&] {
    const char* text = overlay->BuildSentenceLine(false);
    return std::string(text != nullptr ? text : "(none)");
  };
  const auto wheelLabel = [&] {
    char text[256];
    overlay->BuildWheelLabel(text, sizeof(text));
    return std::string(text);
  };
  const auto inside = [](SDL_Rect r) { return r.w > 0 && r.x > 0 && r.y > 0 && r.x + r.w < kWidth && r.y + r.h < kHeight; };
  const auto where = [](SDL_Rect r) { return Text({r.x, r.y}) + " size " + std::to_string(r.w) + "x" + std::to_string(r.h); };
  const auto cursor = [&] {
    float x = 0, y = 0;
    overlay->GetCursorPosition(&x, &y);
    return SDL_Point{static_cast<int>(x), static_cast<int>(y)};
  };

  const SDL_Point floor = WindowPointOver(40, 130), key = WindowPointOver(104, 116);
  const SDL_Point butler = WindowPointOver(236, 100), door = WindowPointOver(296, 90);
  MovePointer(floor, floor, 1);
  Play(3);
  EXPECT_EQ(label(), "(none)") << "nothing under the pointer";
  MovePointer(floor, key, 10);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 100; }, 60));
  Play(2);
  EXPECT_EQ(label(), "Key");
  const SDL_Rect name = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, key.y - 2);
  EXPECT_TRUE(inside(name)) << "the key's name: " << where(name);

  // Look at the butler through the wheel: its first verb lies under the cursor once it opens.
  MovePointer(key, butler, 10);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 104; }, 60));
  ClickAt(butler, SDL_BUTTON_RIGHT);
  Play(15);
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 104);
  EXPECT_EQ(wheelLabel(), "Look at butler");
  ClickAt(cursor());
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 100))
      << "no answer to looking at the butler";

  // The wheel on the door, by the window's right edge, names the door.
  MovePointer(cursor(), door, 10);
  ASSERT_TRUE(PlayUntil([&] { return overlay->GetHoveredObject() == 101; }, 60));
  ClickAt(door, SDL_BUTTON_RIGHT);
  Play(15);
  ASSERT_TRUE(overlay->IsWheelOpen());
  EXPECT_EQ(overlay->GetWheelObject(), 101);
  EXPECT_EQ(wheelLabel(), "Go through door");
  const qon::Vector2 centre = overlay->GetWheelCentre();
  const SDL_Rect bubble = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, static_cast<int>(centre.y));
  EXPECT_TRUE(inside(bubble)) << "the wheel's label: " << where(bubble);

  // Through the door: in the garden nothing follows the pointer over a bare spot.
  ClickAt(cursor());
  ASSERT_TRUE(PlayUntil([&] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 139, 140});
  ASSERT_TRUE(PlayUntil([&] { return game_->GetState() == kGameRunning && overlay->IsInteractionAllowed() &&
                                     vrask::ClassicFrameSnapshot::Latest().flags[vrask::kFlagCutsceneActive] == 0; },
                        900))
      << "the garden's welcome did not end";
  const SDL_Point path = WindowPointOver(160, 130);
  MovePointer(cursor(), path, 10);
  Play(5);
  EXPECT_EQ(label(), "(none)") << Variables({139, 140});
  const SDL_Rect stray = NavyBubble(PlayAndRead(kWidth, kHeight), kWidth, kHeight, path.y, path.x - kWidth / 4,
                                    path.x + kWidth / 4);
  EXPECT_EQ(stray.w, 0) << "a label follows the pointer: " << where(stray);
}

// A game played into the garden and saved there from the pause menu: the
// slot keeps the play time the game task counted and the progress the
// tracker computed (the garden is worth 2 of the 100), and its row shows
// both. Loaded back over the running game, the garden's theme plays again
// as entering the garden starts it: the audio client is told the garden's
// cue, and the mixer, pulled frame by frame, is not silent.
TEST_F(ProgramWindow, AGameSavedInTheGardenLoadsWithItsThemeItsPlayTimeAndItsProgress) {
  constexpr int kGardenTheme = 21;
  listenToTheMixer_ = true;
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 139});
  // The garden's welcome (a cutscene) is watched to its end.
  ASSERT_TRUE(PlayUntil([&] { return vrask::readVariable(85) == 1 && game_->IsSaveAllowed(); }, 900))
      << "the garden's welcome did not end: " << Variables({4, 85});
  loudest_ = 0.0f;
  Play(60);
  EXPECT_GT(loudest_, 0.05f) << "the garden's theme is not heard on entering it";

  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  const auto pauseMenuWaits = [] {
    const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
    return menu != nullptr && menu->IsPauseMenu() && menu->IsInputEnabled();
  };
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(pauseMenuWaits, 100));
  Press(SDLK_RIGHT);  // load
  Press(SDLK_RIGHT);  // save
  Press(SDLK_RETURN);
  int mode = -1;
  std::string firstLine;
  float s = 0.0f;
  const auto slotMenuWaits = [&] { return front_menus_probe::SlotMenuWaits(menus->GetTop(), &mode, &firstLine, &s); };
  ASSERT_TRUE(PlayUntil(slotMenuWaits, 300));
  ASSERT_EQ(firstLine, "a:\\> [Empty]");
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); }, [&] { return slotMenuWaits() && firstLine == "a:\\> The garden"; }, 10))
      << "the row was not refreshed: " << firstLine;

  // The slot file, and what its row shows.
  std::vector<uint8_t> bytes(saves::kGameSlotSize);
  FILE* file = std::fopen((userRoot_ + "/Fallowmere/Zembrolia/savegame.001").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  auto slot = std::make_unique<saves::GameSlotRecord>();
  saves::DecodeGameSlot(bytes.data(), slot.get());
  EXPECT_GT(slot->info.playSeconds, 5.0f) << "the play time was not kept";
  EXPECT_EQ(slot->info.percent, 0.02f) << "the tracker's progress was not kept";
  const int played = static_cast<int>(slot->info.playSeconds);
  char playTime[16];
  std::snprintf(playTime, sizeof(playTime), "%02d:%02d:%02d", played / 3600, played / 60 % 60, played % 60);
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 0, 4), "2%");
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 0, 5), playTime);

  // Back to the pause menu, its load menu, slot a (under the autosave the
  // progress asked for), and yes to the question a running game asks.
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(pauseMenuWaits, 300));
  Press(SDLK_LEFT);  // load
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return slotMenuWaits() && mode == 1; }, 300)) << "no load menu";
  Press(SDLK_DOWN);
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 1, 0), "a:\\> The garden");
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 1, 4), "2%");
  EXPECT_EQ(front_menus_probe::SlotMenuRowText(menus->GetTop(), 1, 5), playTime);
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return menus->HasTaskNamed("Message Box"); }, 60)) << "no question";
  Play(20);
  Press(SDLK_LEFT);  // yes
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); },
                                  [&] {
                                    return vrask::readVariable(71) == 203 && vrask::readVariable(4) == 2 &&
                                           game_->GetState() == kGameRunning && !menus->HasTaskNamed("Save Load Menu");
                                  },
                                  20))
      << "the game did not load: " << Variables({4, 71});

  // The client is told the garden's cue, and the theme is heard again. The
  // classic sound timer changes the cue tables on its thread: read them under
  // the audio lock, as the client's own operations do.
  auto* client = static_cast<OrvelClientImpl*>(GetAudioClient());
  const auto gardenCuePlays = [&] {
    qon::ScopedLock lock(OrvelAudioLock());
    for (int i = 0; i < kMusicPlayers; ++i) {
      const MusicPlayer& entry = client->PlayerEntry(i);
      if (entry.player == 0 || entry.cue != kGardenTheme) continue;
      const MusicCue& row = client->CueRow(kGardenTheme);
      const size_t part = static_cast<size_t>(entry.part);
      if (part < row.parts.size() && (row.parts[part].channels[0].IsPlaying() || row.parts[part].channels[1].IsPlaying())) {
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); }, gardenCuePlays, 10)) << "the garden's cue was not started after the load";
  Play(30);
  loudest_ = 0.0f;
  Play(60);
  EXPECT_GT(loudest_, 0.05f) << "silence after the load";
}

// --- The developer commentary ---

// Pixels at least this bright in all three channels, in a window rectangle.
int CountWhite(const std::vector<uint8_t>& pixels, int width, int height, SDL_Rect area, int least = 200) {
  int white = 0;
  for (int y = std::max(0, area.y); y < std::min(height, area.y + area.h); ++y) {
    for (int x = std::max(0, area.x); x < std::min(width, area.x + area.w); ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      if (c.r >= least && c.g >= least && c.b >= least) ++white;
    }
  }
  return white;
}

// A game saved in the garden, loaded from the title menu of the next start
// with the commentary on: the garden offers none, and the hall's (which runs
// on into the rooms after the hall) is not heard over it. The fresh engine
// shows the hall while the saved game loads.
TEST_F(ProgramWindow, AGameSavedInTheGardenLoadsFromTheTitleWithoutTheHallsCommentary) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 139});
  ASSERT_TRUE(PlayUntil([&] { return vrask::readVariable(85) == 1 && game_->IsSaveAllowed(); }, 900))
      << "the garden's welcome did not end: " << Variables({4, 85});
  const std::vector<uint8_t> garden = PlayAndRead(kWidth, kHeight);
  int mode = -1;
  std::string firstLine;
  float s = 0.0f;
  const auto slotMenuWaits = [&] {
    return front_menus_probe::SlotMenuWaits(game_->GetTaskRootRef().GetMenuStack()->GetTop(), &mode, &firstLine, &s);
  };
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(
      [] {
        const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
        return menu != nullptr && menu->IsPauseMenu() && menu->IsInputEnabled();
      },
      100));
  Press(SDLK_RIGHT);  // load
  Press(SDLK_RIGHT);  // save
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil(slotMenuWaits, 300));
  Press(SDLK_RETURN);  // slot a
  ASSERT_TRUE(PlayInRealTimeUntil([&] { Play(); }, [&] { return slotMenuWaits() && firstLine == "a:\\> The garden"; }, 10))
      << "the game was not saved: " << firstLine;

  // The next start, to its title menu.
  for (int i = 0; i < kJobEndTicks && game_->GetState() == kGameJob; ++i) game_->Tick();
  game_->Shutdown();
  delete game_;
  game_ = nullptr;
  initialised_ = false;
  chooseNewGame_ = false;
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(PlayUntil(
      [] {
        const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
        return menu != nullptr && !menu->IsPauseMenu() && menu->IsInputEnabled();
      },
      900));
  game_->GetMutableOptions().SetCommentary(1);
  for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);  // bonus, options, quit, load
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return slotMenuWaits() && mode == 1; }, 300)) << "no load menu";
  Press(SDLK_DOWN);  // slot a, under the autosave
  // From the choice on, every frame: what the commentary plays, if anything.
  CommentaryTracker& tracker = CommentaryTracker::Get();
  std::string heard;
  const auto playAndListen = [&] {
    Play();
    if (heard.empty() && tracker.IsPlaying()) {
      heard = "part " + std::to_string(tracker.GetPart()) + " of point " + std::to_string(tracker.GetNode()) +
              " in room " + std::to_string(tracker.Snapshot().Room()) + ": \"" + tracker.GetSubtitle().CStr() + "\"";
    }
  };
  PushKey(SDLK_RETURN);
  ASSERT_TRUE(PlayInRealTimeUntil(playAndListen,
                                  [&] {
                                    ShellSnapshot snapshot;
                                    return game_->ReadLatestSnapshot(&snapshot) && snapshot.ready &&
                                           snapshot.room == 2 && game_->GetState() == kGameRunning &&
                                           !game_->GetTaskRootRef().GetMenuStack()->HasTaskNamed("Save Load Menu");
                                  },
                                  20))
      << "the game did not load into the garden";
  for (int i = 0; i < 90; ++i) playAndListen();
  EXPECT_EQ(heard, "") << "commentary after loading the garden";
  EXPECT_EQ(tracker.GetPoint(), -1) << "the garden offers no commentary";
  // No band over the top of the garden.
  const std::vector<uint8_t> loaded = PlayAndRead(kWidth, kHeight);
  const SDL_Rect band{0, 0, kWidth, kHeight / 5};
  EXPECT_LT(CountWhite(loaded, kWidth, kHeight, band), CountWhite(garden, kWidth, kHeight, band) + 200)
      << "subtitle words over the garden";
}

// The engine's latest frame, but in the room a test names: the commentary
// tracker then offers that room's point.
class SnapshotInRoom : public TrackerSnapshot {
 public:
  explicit SnapshotInRoom(int32_t room) : room_(room) {}
  bool IsReady() const override { return Latest().IsReady(); }
  int32_t Room() const override { return room_; }
  bool IsWaiting() const override { return Latest().IsWaiting(); }
  int32_t Variable(int32_t n) const override { return Latest().Variable(n); }
  bool BitVariable(int32_t n) const override { return Latest().BitVariable(n); }
  bool IsScriptRunning(int32_t script) const override { return Latest().IsScriptRunning(script); }
  int32_t RunningScriptCount() const override { return Latest().RunningScriptCount(); }
  int32_t RunningScript(int32_t i) const override { return Latest().RunningScript(i); }
  int32_t InventoryCount() const override { return Latest().InventoryCount(); }
  int32_t InventoryObject(int32_t i) const override { return Latest().InventoryObject(i); }
  int32_t InventoryDefaultVerb(int32_t i) const override { return Latest().InventoryDefaultVerb(i); }
  bool HasClass(int32_t object, int32_t cls) const override { return Latest().HasClass(object, cls); }
  int32_t ObjectState(int32_t object) const override { return Latest().ObjectState(object); }
  bool IsDoor(int32_t object) const override { return Latest().IsDoor(object); }
  int32_t ActorCount() const override { return Latest().ActorCount(); }
  int32_t ActorCostume(int32_t i) const override { return Latest().ActorCostume(i); }

 private:
  static const TrackerSnapshot& Latest() { return LatestTrackerSnapshot(); }
  int32_t room_;
};

// The hall is the demo's commentary point that plays by itself: with the
// commentary switched on the player hears its first part and reads it in the
// band across the top of the screen, which darkens the room under it; the
// music and effects drop while it plays.
TEST_F(ProgramWindow, TheHallsCommentaryPlaysUnderItsSubtitleBand) {
  // The parts end as the frames pull the mixer, not as the machine's clock runs.
  listenToTheMixer_ = true;
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  CommentaryTracker& tracker = CommentaryTracker::Get();
  ASSERT_FALSE(tracker.IsPlaying());
  const std::vector<uint8_t> before = PlayAndRead(kWidth, kHeight);
  game_->GetMutableOptions().SetCommentary(1);
  ASSERT_TRUE(PlayUntil([&] { return tracker.IsPlaying() && tracker.GetLength() > 0; }, 60))
      << "the hall's commentary did not start by itself";
  EXPECT_EQ(tracker.GetNode(), 1);
  EXPECT_EQ(tracker.GetPart(), 0);
  EXPECT_STREQ(tracker.GetSubtitle().CStr(),
               "This hall was the first room we built: one door, one key and a table for the light.");
  EXPECT_LE(game_->Subsystems().audio->GetStoredMusicVolume(), 10.0f) << "the music was not lowered";
  const std::vector<uint8_t> during = PlayAndRead(kWidth, kHeight);
  // The band: the top fifth of the window, the whole width. Its words are
  // white; right of them (the last twentieth) only the darkening shows.
  const SDL_Rect band{0, 0, kWidth, kHeight / 5};
  EXPECT_GT(CountWhite(during, kWidth, kHeight, band), CountWhite(before, kWidth, kHeight, band) + 200)
      << "no subtitle words in the band";
  const SDL_Point edge{kWidth - 6, kHeight / 12};
  const Rgb lit = PixelAt(before, kWidth, kHeight, edge), dark = PixelAt(during, kWidth, kHeight, edge);
  EXPECT_LT(dark.r + dark.g + dark.b, (lit.r + lit.g + lit.b) / 2 + 1)
      << "the band does not darken the room: " << Colour(lit) << " then " << Colour(dark);
  // The parts follow each other; the last one's words are in the band too.
  ASSERT_TRUE(PlayUntil([&] { return tracker.GetPart() == 2; }, 600)) << "the third part did not follow";
  EXPECT_STREQ(tracker.GetSubtitle().CStr(),
               "Behind the door waits the garden, twice as wide as this hall, with its falling leaves.");
  const std::vector<uint8_t> last = PlayAndRead(kWidth, kHeight);
  EXPECT_GT(CountWhite(last, kWidth, kHeight, band), CountWhite(before, kWidth, kHeight, band) + 200)
      << "no words of the third part in the band";
}

// The demo's hall has three parts of the opening sequence the real game
// runs on for 64: after the third the commentary is over. The frame after it
// ends the band is gone, nothing waits paused ("(...)") and the music is up
// again.
TEST_F(ProgramWindow, TheHallsCommentaryEndsWithItsLastPartAndTheMusicComesBackUp) {
  listenToTheMixer_ = true;
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  CommentaryTracker& tracker = CommentaryTracker::Get();
  auto* client = static_cast<OrvelClientImpl*>(GetAudioClient());
  const float music = game_->Subsystems().audio->GetStoredMusicVolume();
  ASSERT_GT(music, 10.0f);
  const std::vector<uint8_t> before = PlayAndRead(kWidth, kHeight);
  game_->GetMutableOptions().SetCommentary(1);
  ASSERT_TRUE(PlayUntil([&] { return tracker.GetPart() == 2 && tracker.GetLength() > 0; }, 1200))
      << "the third part did not follow";
  ASSERT_TRUE(PlayUntil([&] { return !client->IsCommentaryPlaying(); }, 600)) << "the third part does not end";
  Play(2);
  EXPECT_FALSE(tracker.IsPlaying()) << "still on at part " << tracker.GetPart() << " of variant " << tracker.GetVariant();
  EXPECT_FALSE(client->IsCommentaryPaused()) << "a part the demo lacks waits paused";
  EXPECT_EQ(game_->Subsystems().audio->GetStoredMusicVolume(), music) << "the music stays low";
  const std::vector<uint8_t> after = PlayAndRead(kWidth, kHeight);
  const SDL_Point edge{kWidth - 6, kHeight / 12};
  const Rgb lit = PixelAt(before, kWidth, kHeight, edge), now = PixelAt(after, kWidth, kHeight, edge);
  EXPECT_GT(now.r + now.g + now.b, (lit.r + lit.g + lit.b) * 3 / 4)
      << "the band still darkens the room: " << Colour(lit) << " then " << Colour(now);
}

// In a room whose point waits for the player, the prompt offers commentary:
// its words with the picture of the key between them, at the top left, for
// five seconds; then it fades. (The demo's two rooms have no such point, so
// the tracker is shown the hall as such a room.)
TEST_F(ProgramWindow, ThePromptOffersCommentaryWithTheKeysPictureAndFades) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  const SnapshotInRoom room(21);
  CommentaryTracker::Get().SetSnapshot(&room);
  struct Restore {
    ~Restore() { CommentaryTracker::Get().SetSnapshot(nullptr); }
  } restore;
  const std::vector<uint8_t> before = PlayAndRead(kWidth, kHeight);
  game_->GetMutableOptions().SetCommentary(1);
  Play(3);
  const std::vector<uint8_t> shown = PlayAndRead(kWidth, kHeight);
  const TwoDee::Text::SpriteFont* font = game_->GetInterfaceFont();
  ASSERT_NE(font, nullptr);
  // Where the prompt draws: its first words, then the key's picture.
  const qon::Vector2 begin = font->MeasureString(game_->LookupText("COMMENTARY_PRESS_BEGIN"));
  float x = 0.06f * kWidth, y = 0.025f * kHeight + begin.y;
  game_->ProjectToScreen(&x, &y);
  // The anchor is the words' line (their top or their base): a rectangle a line above and below it.
  const SDL_Rect words{static_cast<int>(x), static_cast<int>(y - begin.y), static_cast<int>(begin.x),
                       static_cast<int>(2 * begin.y)};
  EXPECT_GT(CountWhite(shown, kWidth, kHeight, words, 230), CountWhite(before, kWidth, kHeight, words, 230) + 20)
      << "no prompt words at " << Text({words.x, words.y});
  const float s = game_->GetInterfaceScale();
  const SDL_Rect key{static_cast<int>(x + begin.x), static_cast<int>(y - std::max(begin.y, 48 * s)),
                     static_cast<int>(48 * s), static_cast<int>(2 * std::max(begin.y, 48 * s))};
  EXPECT_GT(CountWhite(shown, kWidth, kHeight, key, 190), CountWhite(before, kWidth, kHeight, key, 190) + 40)
      << "no key picture at " << Text({key.x, key.y});
  Play(static_cast<int>(5.6 / kFrameSeconds));
  const std::vector<uint8_t> later = PlayAndRead(kWidth, kHeight);
  EXPECT_LE(CountWhite(later, kWidth, kHeight, words, 230), CountWhite(before, kWidth, kHeight, words, 230) + 5)
      << "the prompt did not fade after five seconds";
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
  PushKey(SDLK_F1);
  ASSERT_TRUE(PlayUntil([&] { return game_->IsClassicShown() && !game_->IsArtBlendRunning(); }, 100));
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
  std::vector<int> brightness;
  const int samples[] = {6, 30, 75, 145, 162};  // 0.2 s, 1 s, 2.5 s, 4.83 s, 5.4 s
  game_->beforePresent = [&] {
    ++frame;
    if (std::find(std::begin(samples), std::end(samples), frame) == std::end(samples)) return;
    const std::vector<uint8_t> pixels = ReadBackBuffer(kWidth, kHeight);
    int sum = 0;
    for (int y = 0; y < kHeight; y += 2) {
      for (int x = 0; x < kWidth; x += 2) {
        const Rgb c = ::PixelAt(pixels, kWidth, kHeight, x, y);
        sum += c.r + c.g + c.b;
      }
    }
    brightness.push_back(sum);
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
  game_->beforePresent = [&] {
    const std::vector<uint8_t> pixels = ReadBackBuffer(kWidth, kHeight);
    int64_t sum = 0;
    for (int y = 0; y < kHeight; y += 2) {
      for (int x = 0; x < kWidth; x += 2) {
        const Rgb c = ::PixelAt(pixels, kWidth, kHeight, x, y);
        sum += c.r + c.g + c.b;
      }
    }
    brightness.push_back(sum);
  };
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

// The hall at 1920 x 1080 keeps its look now that the frame shades each pixel
// about once (the scene target as large as the room is shown, the lighting
// passes only about the actors, the frame composed on the back buffer): the
// reference picture is this same moment of play as the program drew it while
// every pass still covered its whole target, taken again whenever the demo's
// hall art changes (the frame read below, written as RGB). Scaling the room
// once instead of twice moves edges by a fraction of a pixel, so pixels may
// differ a little; on average each channel differs by less than 2 levels.
TEST_F(ProgramWindow, TheHallAt1920x1080LooksAsItsReferencePicture) {
  ASSERT_TRUE(HostWriteSettings({1280, 720, WindowSettings::kCentred, WindowSettings::kCentred, 0, 1}));
  ASSERT_TRUE(StartProgram());
  const int width = static_cast<int>(Renderer::GetViewportWidth());
  const int height = static_cast<int>(Renderer::GetViewportHeight());
  if (width != 1920 || height != 1080) {
    GTEST_SKIP() << "the display is " << width << "x" << height << ", not 1920x1080";
  }
  png_image reference{};
  reference.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&reference, ZEM_APP_TEST_DATA_DIR "/hall_1920x1080.png"))
      << reference.message;
  reference.format = PNG_FORMAT_RGB;
  ASSERT_EQ(reference.width, 1920u);
  ASSERT_EQ(reference.height, 1080u);
  std::vector<uint8_t> expected(PNG_IMAGE_SIZE(reference));
  ASSERT_TRUE(png_image_finish_read(&reference, nullptr, expected.data(), 0, nullptr)) << reference.message;

  PlayIntoTheHall();
  const auto egoX = [] {
    const vrask::ClassicFrameSnapshot& latest = vrask::ClassicFrameSnapshot::Latest();
    for (int i = 0; i < latest.ActorCount(); ++i) {
      if (latest.Actor(i).actor == 1) return static_cast<int>(latest.Actor(i).x);
    }
    return -1;
  };
  ASSERT_TRUE(PlayUntil([&] { return egoX() == 150; }, 600)) << "the ego is at x " << egoX();
  const SDL_Point corner = WindowPointOver(0, 0);
  MovePointer(corner, corner, 1);
  Play(5);
  const std::vector<uint8_t> pixels = PlayAndRead(width, height);

  double difference[3] = {0.0, 0.0, 0.0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = ::PixelAt(pixels, width, height, x, y);
      const uint8_t* e = &expected[(static_cast<size_t>(y) * width + x) * 3];
      difference[0] += std::abs(c.r - e[0]);
      difference[1] += std::abs(c.g - e[1]);
      difference[2] += std::abs(c.b - e[2]);
    }
  }
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_LT(difference[channel] / (static_cast<double>(width) * height), 2.0) << "channel " << channel;
  }
}

}  // namespace
