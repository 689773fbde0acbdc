#pragma once
// Test helpers for the Game: a host whose classic snapshot, transition record
// and screen shake a test scripts, whose frames can be read back before they
// are presented, and a fixture that starts the whole program in a real window
// (under Xvfb) on the test clock, in the demo data folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/sdl_game.h"
#include "game/shell/sdl_host.h"
#include "game/view/transition_mask.h"
#include "render/gl_api.h"
#include "runtime/memory_manager.h"

class TestGame : public SdlGame {
 public:
  explicit TestGame(ShellSubsystems subsystems = ShellSubsystems()) : SdlGame(std::move(subsystems)) {}

  // Scripted snapshot: used instead of the engine's while set.
  bool useScriptedSnapshot = false;
  ShellSnapshot scripted;
  // Scripted transition record and shake (while set).
  bool useScriptedTransition = false;
  ClassicTransitionRecord transition;
  bool useScriptedShake = false;
  int32_t shake = 0;
  // Called with the back buffer bound, after composition and before the swap.
  std::function<void()> beforePresent;
  int presents = 0;

  bool Present() override {
    ++presents;
    if (beforePresent) beforePresent();
    return SdlGame::Present();
  }
  // Called after each running frame's update (the frame's own work may be
  // made to take time on the test clock here).
  std::function<void()> afterUpdate;
  void OnFrameUpdated() override {
    if (afterUpdate) afterUpdate();
  }
  // A resting window's wait: set, it replaces waiting for input.
  std::function<void(double)> rest;
  bool GetLatestTransition(ClassicTransitionRecord* out) override {
    if (!useScriptedTransition) return SdlGame::GetLatestTransition(out);
    *out = transition;
    return true;
  }
  int32_t GetClassicShakeOffset() override { return useScriptedShake ? shake : SdlGame::GetClassicShakeOffset(); }
  // Scripted: the earlier game plays a cut-scene (its menu's save row is dim).
  bool zindleCutScene = false;
  bool IsZindleInCutScene() override { return zindleCutScene; }
  // A classic message as the drain hands it over, in a chosen state.
  void DeliverMessage(int32_t state, int32_t type, const uint8_t* payload) {
    state_ = state;
    OnClassicGameStateMessage(type, payload);
  }

 protected:
  void Rest(double seconds) override {
    if (rest) {
      rest(seconds);
    } else {
      SdlGame::Rest(seconds);
    }
  }
  bool ReadSnapshot(ShellSnapshot* out) const override {
    if (!useScriptedSnapshot) return SdlGame::ReadSnapshot(out);
    *out = scripted;
    return scripted.exists;
  }
};

// RGBA pixels of the bound framebuffer, rows from the bottom as GL gives them.
inline std::vector<uint8_t> ReadBackBuffer(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  Renderer::Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
  Renderer::Gl().ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

struct Rgb {
  int r, g, b;
};

// The colour at (x, y), counted from the top, of a width x height read-back.
inline Rgb PixelAt(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
  const uint8_t* p = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
  return {p[0], p[1], p[2]};
}

inline constexpr uint32_t kGlobalRegionBytes = 64u * 1024 * 1024;

// The memory system is started once a process, as the program does: a second
// Initialize would rebuild "Global" under the allocations still living in it.
inline bool GlobalMemoryUpForTests() {
  static const bool up = qon::MemoryManager::Instance().Initialize(kGlobalRegionBytes);
  return up;
}

// Starts a TestGame in the demo data folder: heaps, window, Init, manual clock.
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY: window tests need X";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(chdir(ZEM_DEMO_DATA_DIR), 0) << ZEM_DEMO_DATA_DIR;
    // A per-user folder of its own whose "Settings.ini" asks for the 1280 x 720
    // window the pixel checks expect (without one the first run is fullscreen).
    char pattern[] = "/tmp/zem_game_window_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    userRoot_ = pattern;
    setenv("XDG_DATA_HOME", userRoot_.c_str(), 1);
    ASSERT_TRUE(HostWriteSettings(WindowSettings()));
    // "Global" gets its region at once: the test itself allocates from it.
    ASSERT_TRUE(GlobalMemoryUpForTests());
  }

  static constexpr int kJobEndTicks = 300;

  // The run's window and its GL context go with it, as the program's do at
  // its end: the driver's memory for them (taken through the program's own
  // heaps) would stay behind with every run of the process. SDL stays up
  // until the process ends: once frames were swapped, shutting it down
  // unloads the GL driver with blocks LeakSanitizer can no longer attribute
  // (the program entry tests cover HostShutdown).
  void TearDown() override {
    StopProgram();
    if (!userRoot_.empty()) std::filesystem::remove_all(userRoot_);
  }

  // The program's stop as at the end of its run loop; the test may start another.
  void StopProgram() {
    if (game_ != nullptr) {
      if (initialised_) {
        // As the program does after its run loop: a fiber job still running
        // (a room the test has just entered) gets its ticks to end. One that
        // never ends by itself (a room that never loads) ends in Shutdown.
        for (int i = 0; i < kJobEndTicks && game_->GetState() == kGameJob; ++i) game_->Tick();
        game_->Shutdown();
      }
      delete game_;
      game_ = nullptr;
    }
    if (windowed_) HostCloseWindow();
    windowed_ = false;
    initialised_ = false;
  }

  // Pre-initialisation, window and Init; false with a message when a step failed.
  // beforeInit runs between construction and pre-initialisation.
  ::testing::AssertionResult Start(ShellSubsystems subsystems = ShellSubsystems(),
                                   const std::function<void(TestGame*)>& beforeInit = nullptr) {
    game_ = new TestGame(std::move(subsystems));
    if (beforeInit) beforeInit(game_);
    states_.push_back(game_->GetState());
    if (!game_->PreInit()) return ::testing::AssertionFailure() << "PreInit";
    states_.push_back(game_->GetState());
    windowed_ = HostCreateWindow();
    if (!windowed_) return ::testing::AssertionFailure() << "HostCreateWindow";
    initialised_ = game_->Init(HostGetWindow());
    if (!initialised_) return ::testing::AssertionFailure() << "Init";
    states_.push_back(game_->GetState());
    game_->UseManualClock();
    return ::testing::AssertionSuccess();
  }

  // One run-loop pass on the test clock (1/30 s by default: the longest frame,
  // so the 5 s splash takes the fewest); the state is recorded when it changed.
  void Frame(double seconds = 1.0 / 30.0) {
    game_->AdvanceClock(seconds);
    game_->Tick();
    if (states_.empty() || states_.back() != game_->GetState()) states_.push_back(game_->GetState());
  }

  // Frames until the predicate holds; false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  TestGame* game_ = nullptr;
  std::string userRoot_;
  bool windowed_ = false;
  bool initialised_ = false;
  std::vector<int32_t> states_;
};
