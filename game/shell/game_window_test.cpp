// The whole shell in a real window on the test clock, playing the demo: the
// state sequence of start-up and room loads, and what the looks put on screen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_screen.h"
#include "game/services/game_scene.h"
#include "game/shell/game_test_support.h"
#include "game/view/loading_indicator.h"
#include "render/render_resources.h"
#include "runtime/io/async_io.h"
#include "runtime/io/file_system.h"
#include "twodee/sprite_buffer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

Rgb At(const std::vector<uint8_t>& pixels, int x, int y) { return PixelAt(pixels, kWidth, kHeight, x, y); }

bool IsBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

Rgb FromRgb565(uint16_t c) {
  return {((c >> 11) & 31) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31};
}

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.b - b.b) <= 4;
}

// The smallest rectangle holding every pixel that is not black, in GL window
// coordinates (y from the bottom) as a scissor rectangle is given.
struct Extent {
  int x = 0, y = 0, width = 0, height = 0;
};

Extent NonBlackExtent(const std::vector<uint8_t>& pixels) {
  int left = kWidth, bottom = kHeight, right = 0, top = 0;
  for (int row = 0; row < kHeight; ++row) {
    for (int x = 0; x < kWidth; ++x) {
      if (IsBlack(At(pixels, x, kHeight - 1 - row))) continue;
      left = std::min(left, x), right = std::max(right, x + 1);
      bottom = std::min(bottom, row), top = std::max(top, row + 1);
    }
  }
  if (right == 0) return Extent();
  return Extent{left, bottom, right - left, top - bottom};
}

// A room renderer that paints its whole 1822 x 985 frame in one colour.
class SolidScene : public GameScene {
 public:
  SolidScene() : buffer_(4, 0, false, true) {}
  void SetupProjection(float, float, float) override {}
  void Draw(EffectObject*) override {
    buffer_.AddSprite(0, 0, 1822, 985, 1, 0, 0, 1, 1, 0.0f, 0.8f, 0.2f, 1.0f, qon::ResourceHandle());
    buffer_.Flush(Renderer::GetDefaultEffect(false, false));
  }
  void Update() override {}
  void AdvanceActors(uint32_t, uint32_t) override {}
  int32_t GetCameraMargin() override { return 10; }

 private:
  TwoDee::SpriteBuffer buffer_;
};

class SolidSceneFactory : public SceneFactory {
 public:
  GameScene* CreateScene(const qon::ResourceHandle&, void*, GameRendering*) override { return new SolidScene; }
};

// A cache that cannot load any room's data.
class FailingRoomCache : public RoomAssetCache {
 public:
  void SetCurrentRoom(int32_t) override {}
  bool IsReady() override { return false; }
  bool HasFailed() override { return true; }
  qon::ResourceHandle GetFrontAsset() override { return {}; }
  void Update() override {}
};

class GameWindow : public GameWindowTest {
 protected:
  // Plays until room 1 of the demo has its data and `frames` more frames ran.
  void PlayIntoTheHall(int frames) {
    ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 1; }, 3000))
        << "state " << game_->GetState() << " room " << game_->GetCurrentRoom();
    for (int i = 0; i < frames; ++i) Frame();
  }

  // The back buffer of the next frame, read before it is presented.
  std::vector<uint8_t> NextFrame() {
    std::vector<uint8_t> pixels;
    game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
    Frame();
    game_->beforePresent = nullptr;
    return pixels;
  }
};

TEST_F(GameWindow, StartUpRunsTheStatesInOrderAndARoomChangeLoadsItsRoom) {
  ASSERT_TRUE(Start());
  PlayIntoTheHall(0);
  const std::vector<int32_t> expected{kGameConstructed, kGamePreInitialised, kGameInitialised, kGameJob,
                                      kGameMenus,       kGameJob,            kGameRunning,     kGameStartClassic,
                                      kGameRunning,     kGameJob,            kGameRunning};
  EXPECT_EQ(states_, expected);
  EXPECT_TRUE(game_->IsClassicGameRunning());
  EXPECT_TRUE(game_->IsGameplayActive());
}

TEST_F(GameWindow, TheClassicLookShowsThePublishedFramePillarboxed) {
  ASSERT_TRUE(Start());
  game_->GetMutableOptions().SetRemasteredArt(0);
  PlayIntoTheHall(60);
  ASSERT_TRUE(game_->IsClassicShown());
  std::vector<uint16_t> published(320 * 200);
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] {
    // Uploaded earlier in this tick; the engine runs again only after the present.
    std::memcpy(published.data(), vrask::vraskState().screen.classicFrame, published.size() * 2);
    pixels = ReadBackBuffer(kWidth, kHeight);
  };
  Frame();
  ASSERT_FALSE(pixels.empty());
  // 4:3 in 1280 x 720: the scissor rectangle (160, 0, 960, 720), three screen
  // pixels per classic column and 3.6 rows per classic row.
  int compared = 0;
  for (int cy = 0; cy < 200; cy += 7) {
    for (int cx = 0; cx < 320; cx += 5) {
      const int x = 160 + cx * 3 + 1;
      const int y = static_cast<int>((cy + 0.5) * 3.6);
      ASSERT_TRUE(Near(At(pixels, x, y), FromRgb565(published[cy * 320 + cx]))) << "classic pixel " << cx << "," << cy;
      ++compared;
    }
  }
  EXPECT_GT(compared, 1000);
  for (int y = 0; y < kHeight; y += 3) {
    for (int x : {0, 80, 159, 1120, 1200, 1279}) ASSERT_TRUE(IsBlack(At(pixels, x, y))) << x << "," << y;
  }
  // The interface scale follows the frame's height: 720 rows over 671.04.
  EXPECT_FLOAT_EQ(game_->GetLayoutScale(), 720.0f / 671.04f);
}

TEST_F(GameWindow, ASolidSceneFillsTheLetterboxedFrameOfTheRemasteredLook) {
  ShellSubsystems subsystems;
  subsystems.scenes = std::make_unique<SolidSceneFactory>();
  ASSERT_TRUE(Start(std::move(subsystems)));
  PlayIntoTheHall(5);
  ASSERT_FALSE(game_->IsClassicShown());
  const std::vector<uint8_t> pixels = NextFrame();
  ASSERT_FALSE(pixels.empty());
  const Extent e = NonBlackExtent(pixels);
  // 144 rows of 320 at 1.2: the frame is 1280 x 691.2 from ceil(14.4) up.
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.y, 15);
  EXPECT_EQ(e.width, 1280);
  EXPECT_EQ(e.height, 691);
  EXPECT_TRUE(Near(At(pixels, 640, 360), Rgb{0, 204, 51}));
}

TEST_F(GameWindow, AnInstantCutTransitionBlackensTheWholeScreen) {
  ShellSubsystems subsystems;
  subsystems.scenes = std::make_unique<SolidSceneFactory>();
  ASSERT_TRUE(Start(std::move(subsystems)));
  PlayIntoTheHall(5);
  game_->useScriptedTransition = true;
  game_->transition.activeCount = 1;
  game_->transition.kind = ClassicTransitionRecord::kAllBlack;
  const std::vector<uint8_t> pixels = NextFrame();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(NonBlackExtent(pixels).width, 0) << "something was drawn over the cut";
}

TEST_F(GameWindow, AScreenShakeMovesThePictureDownOverABlackBand) {
  ASSERT_TRUE(Start());
  game_->GetMutableOptions().SetRemasteredArt(0);
  PlayIntoTheHall(60);
  game_->useScriptedShake = true;
  game_->shake = 2;  // 2 classic pixels: 7.3 screen rows
  const std::vector<uint8_t> shaken = NextFrame();
  game_->shake = 0;
  const std::vector<uint8_t> still = NextFrame();
  ASSERT_FALSE(shaken.empty());
  for (int y = 0; y < 7; ++y) {
    for (int x = 160; x < 1120; x += 7) ASSERT_TRUE(IsBlack(At(shaken, x, y))) << x << "," << y;
  }
  // Below the band the picture is the still one, seven rows lower.
  int same = 0, compared = 0;
  for (int y = 100; y < 600; y += 11) {
    for (int x = 170; x < 1110; x += 13) {
      ++compared;
      if (Near(At(shaken, x, y + 7), At(still, x, y)) || Near(At(shaken, x, y + 8), At(still, x, y))) ++same;
    }
  }
  EXPECT_GT(same, compared * 9 / 10);
}

TEST_F(GameWindow, ARoomWhoseDataFailsEndsItsJobAndPlaysInTheClassicLook) {
  ShellSubsystems subsystems;
  subsystems.rooms = std::make_unique<FailingRoomCache>();
  ASSERT_TRUE(Start(std::move(subsystems)));
  ASSERT_TRUE(RunUntil([&] { return game_->IsRoomDataMissing(); }, 3000));
  ASSERT_TRUE(RunUntil([&] { return game_->IsClassicShown(); }, 200)) << "the look did not turn classic";
  EXPECT_EQ(game_->GetState(), kGameRunning);
  const int32_t pass = vrask::scriptState().passCount;
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(game_->GetState(), kGameRunning) << "a room-load job started again";
  EXPECT_GT(static_cast<int32_t>(vrask::scriptState().passCount), pass) << "the classic clock stopped";
}

// A cache whose rooms never finish loading: the room-load job runs for ever.
class NeverReadyRoomCache : public RoomAssetCache {
 public:
  void SetCurrentRoom(int32_t) override {}
  bool IsReady() override { return false; }
  bool HasFailed() override { return false; }
  qon::ResourceHandle GetFrontAsset() override { return {}; }
  void Update() override {}
};

TEST_F(GameWindow, LoadingFramesComeAtMostThirtyASecondAndTheIndicatorWaitsTwoSeconds) {
  ShellSubsystems subsystems;
  subsystems.rooms = std::make_unique<NeverReadyRoomCache>();
  ASSERT_TRUE(Start(std::move(subsystems)));
  ASSERT_TRUE(RunUntil([&] { return game_->IsClassicGameRunning() && game_->GetState() == kGameJob; }, 3000));
  LoadingIndicator* indicator = game_->GetRendering().GetLoadingIndicator();
  ASSERT_NE(indicator, nullptr);

  Frame(0.05);  // a loading frame: the loading-frame clock starts again from here
  // Just longer than 1/30 s in double precision, just shorter in single
  // precision: only every second such frame is a loading frame.
  const double justOverAThirtieth = 0.0333333340;
  const int presents = game_->presents;
  double jobSeconds = 0.05;
  for (int i = 0; i < 40; ++i) {
    Frame(justOverAThirtieth);
    jobSeconds += justOverAThirtieth;
  }
  EXPECT_EQ(game_->presents - presents, 20);
  EXPECT_EQ(game_->GetState(), kGameJob);

  while (jobSeconds < 1.9) {
    Frame(0.01);
    jobSeconds += 0.01;
  }
  EXPECT_EQ(indicator->GetTime(), 0.0f) << "the indicator shows before two seconds";
  while (jobSeconds < 2.3) {
    Frame(0.01);
    jobSeconds += 0.01;
  }
  EXPECT_GT(indicator->GetTime(), 0.1f);
  EXPECT_LT(indicator->GetTime(), 0.4f);
}

// Platform services that cannot be made: Init fails at its last fallible step.
class RefusedPlatformServices : public PlatformServices {
 public:
  bool Create(uint32_t) override { return false; }
  void Destroy() override {}
  void Update(float) override {}
};

TEST_F(GameWindow, AFailedInitLeavesNoThreadNorResourceBehind) {
  ShellSubsystems subsystems;
  subsystems.platform = std::make_unique<RefusedPlatformServices>();
  EXPECT_FALSE(Start(std::move(subsystems)));
  EXPECT_EQ(game_->GetState(), kGamePreInitialised);
  EXPECT_FALSE(qon::AsyncIO::Instance().IsRunning()) << "the I/O threads outlived the failed Init";
  EXPECT_FALSE(qon::FileSystem::Instance().IsUp());
  EXPECT_EQ(game_->GetResourceManager(), nullptr);
}

// Streams of the audio client close their files on the way down: the client
// must go while the Game's file system (and the heap under it) is still up.
class ShutdownWatchingAudio : public SilentShellAudio {
 public:
  void Destroy() override {
    ++destroys;
    filesUpAtDestroy = qon::FileSystem::Instance().IsUp();
  }
  int destroys = 0;
  bool filesUpAtDestroy = false;
};

TEST_F(GameWindow, ShutdownTakesTheAudioDownWhileItsFilesAreStillUp) {
  ShellSubsystems subsystems;
  auto* audio = new ShutdownWatchingAudio;
  subsystems.audio.reset(audio);
  ASSERT_TRUE(Start(std::move(subsystems)));
  initialised_ = false;  // shut down here, not in TearDown
  ASSERT_TRUE(game_->Shutdown());
  EXPECT_EQ(audio->destroys, 1);
  EXPECT_TRUE(audio->filesUpAtDestroy);
}

TEST_F(GameWindow, ClosingTheWindowEndsTheRunLoop) {
  ASSERT_TRUE(Start());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(HostGetWindow());
  SDL_PushEvent(&close);
  game_->Run();  // returns once the close has become a quit
  EXPECT_TRUE(game_->IsQuitRequested());
}

// A picture that stands still is not drawn again: once frames two apart do
// the same work, frames are only checked and nothing is presented; a change
// (the screen shakes), a window that lost its picture or one shown again is
// drawn at once; a window not shown presents nothing whatever changes.
TEST_F(GameWindow, AStillPictureIsNotDrawnAgainUntilSomethingChanges) {
  ShellSubsystems subsystems;
  subsystems.scenes = std::make_unique<SolidSceneFactory>();
  ASSERT_TRUE(Start(std::move(subsystems)));
  PlayIntoTheHall(5);
  game_->useScriptedShake = true;
  game_->SetRestWhenStill(true);
  const auto presentsOver = [&](int frames) {
    const int before = game_->presents;
    for (int i = 0; i < frames; ++i) Frame();
    return game_->presents - before;
  };
  EXPECT_LE(presentsOver(12), 8) << "the hall stands still in the solid scene";
  ASSERT_TRUE(game_->IsResting());
  EXPECT_EQ(presentsOver(20), 0);

  game_->shake = 2;  // the picture moves: the next check sees it, the frame after it is drawn
  EXPECT_EQ(presentsOver(2), 1);
  std::vector<uint8_t> pixels = NextFrame();
  ASSERT_FALSE(pixels.empty()) << "the shaken picture is drawn";
  EXPECT_TRUE(IsBlack(At(pixels, 640, 2))) << "the band the shake leaves at the top";
  EXPECT_LE(presentsOver(8), 4);
  EXPECT_EQ(presentsOver(10), 0) << "still again";

  game_->RedrawWindow();
  EXPECT_EQ(presentsOver(1), 1) << "a window that lost its picture";

  game_->SetWindowShown(false);
  game_->shake = 0;
  EXPECT_EQ(presentsOver(10), 0) << "nothing shows: nothing is drawn, whatever changed";
  game_->SetWindowShown(true);
  pixels = NextFrame();
  ASSERT_FALSE(pixels.empty()) << "shown again: drawn at once";
  EXPECT_FALSE(IsBlack(At(pixels, 640, 20))) << "the picture unshaken";

  // Hidden and shown again with nothing changed: the window system may have
  // dropped its picture meanwhile.
  presentsOver(12);
  ASSERT_TRUE(game_->IsResting());
  game_->SetWindowShown(false);
  EXPECT_EQ(presentsOver(3), 0);
  game_->SetWindowShown(true);
  EXPECT_EQ(presentsOver(1), 1) << "shown again: drawn at once though nothing changed";
  game_->SetRestWhenStill(false);
}

}  // namespace
