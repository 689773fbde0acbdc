#pragma once
// The fixture of the program's own window tests (the suite ProgramWindow, in
// app/program_*_window_test.cpp) and the pixel helpers they share. The Game
// with everything ProgramWiring hands it (the overlay's task factory, the real
// input controller, audio, saves) runs its own frame loop in the demo's data
// folder, in a small window, and the player's keys and clicks go in through
// SDL's queue. A test may start at the title menu instead of a new game, and
// may pull the program's sound frame by frame to listen to it.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_fixture_for_tests.h"
#include "audio/backend/mixer_types.h"
#include "audio/orvel_client.h"
#include "audio/orvel_client_impl.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/input/window_settings.h"
#include "game/services/shell_services.h"
#include "game/shell/game_test_support.h"
#include "render/render_device.h"
#include "ui/menus/main_menu_task.h"
#include "ui/overlay/vrask_overlay.h"

// "x,y": a point in a failure's message.
inline std::string Text(SDL_Point at) { return std::to_string(at.x) + "," + std::to_string(at.y); }

// The first and last column that is not black on one row (from the top) of a
// bottom-up read-back; {-1, -1} when the row is black.
inline std::pair<int, int> PictureColumns(const std::vector<uint8_t>& pixels, int width, int height, int row) {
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
inline Rgb PixelAt(const std::vector<uint8_t>& pixels, int width, int height, SDL_Point at) {
  return ::PixelAt(pixels, width, height, at.x, at.y);
}

// "(r, g, b)": a colour in a failure's message.
inline std::string Colour(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class ProgramWindow : public ProgramWindowTest {
 protected:
  // A small window draws fast; the tests that need a size say so.
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 360;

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

  // Starts the program full screen at the display's size, for the tests that
  // compare with what the program draws at 1920 x 1080; skips the test on a
  // display of another size (the caller then returns).
  void StartFullScreenAt1920x1080() {
    ASSERT_TRUE(HostWriteSettings({1280, 720, WindowSettings::kCentred, WindowSettings::kCentred, 0, 1}));
    ASSERT_TRUE(StartProgram());
    const int width = static_cast<int>(Renderer::GetViewportWidth());
    const int height = static_cast<int>(Renderer::GetViewportHeight());
    if (width != 1920 || height != 1080) {
      GTEST_SKIP() << "the display is " << width << "x" << height << ", not 1920x1080";
    }
  }

  // Starts the program and plays until the title menu takes input (no new game chosen).
  ::testing::AssertionResult StartAtTheTitleMenu() {
    chooseNewGame_ = false;
    ::testing::AssertionResult started = StartProgram();
    if (!started) return started;
    const bool ready = PlayUntil(TitleMenuWaits, 900);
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

  // What a waiting save and load menu shows: its mode (0 save, 1 load), its
  // first row's first line and its layout scale.
  struct SlotMenu {
    int mode = -1;
    std::string firstLine;
    float scale = 0.0f;
  };
  // Whether the menu on top is a save and load menu waiting for a choice,
  // and what it shows.
  bool SlotMenuWaits(SlotMenu* seen) {
    return front_menus_probe::SlotMenuWaits(game_->GetTaskRootRef().GetMenuStack()->GetTop(), &seen->mode,
                                            &seen->firstLine, &seen->scale);
  }
  // Escape in the game, and "save" two steps right of the pause menu's
  // "resume": plays until the save menu waits.
  ::testing::AssertionResult OpenTheSaveMenu(SlotMenu* seen) {
    Press(SDLK_ESCAPE);
    if (!PlayUntil(PauseMenuWaitsWithSaving, 100)) return ::testing::AssertionFailure() << "no pause menu with a save";
    Press(SDLK_RIGHT);  // load
    Press(SDLK_RIGHT);  // save
    Press(SDLK_RETURN);
    if (!PlayUntil([&] { return SlotMenuWaits(seen); }, 300)) return ::testing::AssertionFailure() << "no save menu";
    return ::testing::AssertionSuccess();
  }

  // The window point of point (x, y) of a menu's 1920 x 1080 frame, which the
  // menu draws at `scale`, centred in the window.
  static SDL_Point MenuPoint(float scale, float x, float y) {
    return SDL_Point{static_cast<int>((kWidth - 1920.0f * scale) / 2.0f + x * scale),
                     static_cast<int>((kHeight - 1080.0f * scale) / 2.0f + y * scale)};
  }

  // The game's overlay (the cursor, the wheel, the inventory); null before the game runs.
  UI::VraskOverlay* Overlay() { return dynamic_cast<UI::VraskOverlay*>(game_->GetTaskRootRef().GetOverlay()); }

  // The ego walks in first; the wheel and the verbs wait for him to stand.
  bool PlayUntilTheEgoStands() {
    return PlayUntil(
        [] {
          const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
          return ego != nullptr && ego->animationBit1 == 0;
        },
        600);
  }

  // F1 in the game, played until the classic look is shown and its blend done.
  ::testing::AssertionResult SwitchToTheClassicLook() {
    PushKey(SDLK_F1);
    if (PlayUntil([&] { return game_->IsClassicShown() && !game_->IsArtBlendRunning(); }, 100)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the classic look did not settle";
  }

  // Into the hall until the ego has walked in and stands, for the tests that
  // point at things there: the game's overlay, or null after a failure.
  UI::VraskOverlay* StandInTheHall() {
    PlayIntoTheHall();
    if (HasFatalFailure()) return nullptr;
    if (!PlayUntilTheEgoStands()) {
      ADD_FAILURE() << "the ego never stood still in the hall";
      return nullptr;
    }
    return Overlay();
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

  // "Pick up" on the hall's key: the ego walks to it and takes it.
  ::testing::AssertionResult TakeTheHallsKey() {
    Press('p');
    ClickOn(104, 116);
    if (PlayUntil([] { return vrask::readVariable(80) == 1; }, 300)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the ego did not take the key: " << Variables({4, 80, 139, 140});
  }

  // "Go through" on the hall's door: the ego walks to it, and on into the
  // garden once he holds the key (it stays locked to him without it).
  void GoThroughTheHallsDoor() {
    Press('g');
    ClickOn(296, 116);
  }

  // From the hall into the garden, the key first, its welcome (a cutscene)
  // watched to its end.
  ::testing::AssertionResult PlayIntoTheGarden() {
    ::testing::AssertionResult taken = TakeTheHallsKey();
    if (!taken) return taken;
    GoThroughTheHallsDoor();
    if (!PlayUntil([] { return vrask::readVariable(4) == 2; }, 600)) {
      return ::testing::AssertionFailure() << "the ego did not reach the garden: " << Variables({4, 139});
    }
    if (!PlayUntil([&] { return vrask::readVariable(85) == 1 && game_->IsSaveAllowed(); }, 900)) {
      return ::testing::AssertionFailure() << "the garden's welcome did not end: " << Variables({4, 85});
    }
    return ::testing::AssertionSuccess();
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
