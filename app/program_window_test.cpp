// The program as a player meets it, in a real window (under Xvfb): the Game
// with everything ProgramWiring hands it (the overlay's task factory, the real
// input controller, audio, saves) runs its own frame loop in the demo's data
// folder, and the player's keys and clicks go in through SDL's queue; the
// window is moved as the user's window manager would, from another X client.
// ctest gives every test its own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/program_wiring.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/window_settings.h"
#include "game/services/game_scene.h"
#include "game/shell/game_test_support.h"
#include "game/shell/scene_effect_handlers.h"
#include "game/shell/program_entry.h"
#include "render/render_device.h"
#include "runtime/countdown_timer.h"
#include "scene/animation_handler.h"
#include "scene/object_highlighting.h"
#include "scene/scene.h"
#include "scene/transition_handler.h"
#include "twodee/sprite_buffer.h"

#if ZEMBROLIA_SANITIZE
#include <sanitizer/lsan_interface.h>
#endif

// Last: Xlib's macros would clash with the names above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;
// A small window draws fast; the tests that need a size say so.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// The key-down gap and the other countdowns follow the test clock.
uint32_t g_nowMs = 1000;
uint32_t TestNowMs() { return g_nowMs; }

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

void PushKey(SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  SDL_Event event{};
  event.key.windowID = SDL_GetWindowID(HostGetWindow());
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  Push(event);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  Push(event);
}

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

class ProgramWindow : public GameWindowTest {
 protected:
  void SetUp() override {
    GameWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(HostWriteSettings({kWidth, kHeight, WindowSettings::kCentred, WindowSettings::kCentred, 0, 0}));
    qon::CountdownTimer::SetClockForTesting(&TestNowMs);
  }
  void TearDown() override {
    GameWindowTest::TearDown();
    qon::CountdownTimer::SetClockForTesting(nullptr);
  }

  ::testing::AssertionResult StartProgram() { return Start(std::move(wiring_.MakeSetup().subsystems)); }

  // Frames of the program's own run loop, each 1/30 s on the test clock.
  void Play(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      game_->AdvanceClock(kFrameSeconds);
      g_nowMs += 33;
      game_->RunFrame();
    }
  }

  bool PlayUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Play();
    return done();
  }

  // The back buffer of the next frame, read before it is presented.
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

  // A key as a player presses it: down, up, and a few frames to act on it.
  void Press(SDL_Keycode key) {
    PushKey(key);
    Play(5);
  }

  // The window point over a point of the classic screen, through the Game's
  // play-area mapping.
  SDL_Point WindowPointOver(int x, int y) const {
    const float* screen = game_->GetPlayAreaScreenRect();
    const float* classic = game_->GetPlayAreaClassicRect();
    return {static_cast<int>(screen[0] + (x + 0.5f - classic[0]) * screen[2] / classic[2]),
            static_cast<int>(screen[1] + (y + 0.5f - classic[1]) * screen[3] / classic[3])};
  }

  // The mouse moves over classic screen point (x, y) and clicks there.
  void ClickOn(int x, int y) {
    const SDL_Point at = WindowPointOver(x, y);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(HostGetWindow());
    event.motion.x = at.x;
    event.motion.y = at.y;
    Push(event);
    Play(2);
    const vrask::HostState& engine = vrask::vraskState().host;
    ASSERT_EQ(Text({engine.mouseX, engine.mouseY}), Text({x, y}))
        << "the engine's mouse is not under the pointer at window point " << Text(at);
    event = SDL_Event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = SDL_GetWindowID(HostGetWindow());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    Push(event);
    event.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    Push(event);
    Play(5);
  }

  static std::string Variables(std::initializer_list<int> numbers) {
    std::string text;
    for (int number : numbers) {
      text += (text.empty() ? "v" : " v") + std::to_string(number) + "=" + std::to_string(vrask::readVariable(number));
    }
    return text;
  }

  ProgramWiring wiring_;
};

// The headless runner's tour: "p", a click on the key, "g", a click on the
// door. The ego takes the key and goes into the garden, every room's code
// having run once, as the runner's tour ends.
TEST_F(ProgramWindow, TheDemoTourWithPushedKeysAndClicksEndsInTheGardenWithTheKey) {
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_EQ(Variables({4, 80}), "v4=1 v80=0");

  Press('p');
  ClickOn(100, 130);  // the key
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) << Variables({4, 80, 139, 140}) << " state " << game_->GetState();
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) << Variables({4, 80, 139});

  EXPECT_EQ(Variables({4, 80, 81, 82, 83, 1}), "v4=2 v80=1 v81=1 v82=1 v83=1 v1=1");
}

// The first frame the program draws of the hall is the room renderer's
// picture. The demo's remastered hall is its classic fill (0x804020) scaled
// up and tinted darker towards the floor, so near the floor only the
// remastered picture is this dark brown (the classic picture is 0x804020
// there; black is a frame with nothing drawn); the key on the floor is the
// remastered key's gold (the classic key is black).
TEST_F(ProgramWindow, TheHallIsDrawnByTheRoomRendererFromItsFirstFrame) {
  ASSERT_TRUE(StartProgram());
  // The hall's scene is made when its data has loaded; the next game picture is its first.
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 1; }, 3000)) << "state " << game_->GetState();
  const std::vector<uint8_t> first = PlayAndRead(kWidth, kHeight);

  for (const int x : {20, 240}) {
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
  // costume: a blue shirt (his classic figure is white) about his place.
  PlayIntoTheHall();
  const std::vector<uint8_t> later = PlayAndRead(kWidth, kHeight);
  Scene* room = game_->GetRendering().GetScene()->GetRoomScene();
  ASSERT_NE(room, nullptr) << "the hall is not drawn by the room renderer";
  const SceneActor* ego = room->GetActorSlots()->Get(1);
  ASSERT_NE(ego, nullptr) << "the ego is not in the hall's scene";
  const int egoX = static_cast<int>(ego->GetPosition().x), egoY = static_cast<int>(ego->GetPosition().y);
  int shirt = 0;
  for (int y = egoY - 22; y <= egoY - 4; ++y) {
    for (int x = egoX - 10; x <= egoX + 10; ++x) {
      const Rgb c = PixelAt(later, kWidth, kHeight, WindowPointOver(x, y));
      if (c.b >= 120 && c.b >= c.r + 60) ++shirt;
    }
  }
  EXPECT_GT(shirt, 0) << "no blue shirt about the ego at " << egoX << "," << egoY;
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
  std::vector<int> lit;
  for (const ObjectHighlighting::Record& record : hotspots->GetRecords()) lit.push_back(record.object.object);
  std::sort(lit.begin(), lit.end());
  EXPECT_EQ(lit, (std::vector<int>{100, 101}));

  Press('p');
  ClickOn(100, 130);  // the key
  ASSERT_TRUE(PlayUntil([] { return vrask::readVariable(80) == 1; }, 300));
  Press('g');
  ClickOn(296, 116);  // the door
  ASSERT_TRUE(PlayUntil([&] { return game_->GetCurrentRoom() == 2 && game_->GetState() == kGameRunning; }, 600));
  const TransitionHandler* mist = find(static_cast<TransitionHandler*>(nullptr));
  ASSERT_NE(mist, nullptr);
  ASSERT_EQ(mist->GetEntryCount(), 1u);
  Play();  // its first update
  EXPECT_TRUE(mist->GetEntry(0).active && mist->GetEntry(0).fadingOut);

  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  const auto shirt = [&](const std::vector<uint8_t>& pixels) {
    const SceneActor* ego = game_->GetRendering().GetScene()->GetRoomScene()->GetActorSlots()->Get(1);
    int count = 0;
    if (ego == nullptr) return count;
    const int egoX = static_cast<int>(ego->GetPosition().x), egoY = static_cast<int>(ego->GetPosition().y);
    const float cameraX = game_->GetRendering().GetScene()->GetRoomScene()->GetCameraX();
    for (int y = egoY - 22; y <= egoY - 4; ++y) {
      for (int x = egoX - 10; x <= egoX + 10; ++x) {
        const Rgb c = PixelAt(pixels, kWidth, kHeight, WindowPointOver(x - static_cast<int>(cameraX), y));
        if (c.b >= 120 && c.b >= c.r + 60) ++count;
      }
    }
    return count;
  };
  const SDL_Point ground = WindowPointOver(20, 60);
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
// (1280 x 1024 under Xvfb) and draws its picture across it; Alt+Return gives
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

}  // namespace
