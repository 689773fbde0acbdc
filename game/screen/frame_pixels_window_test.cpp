// What frame composition costs the rasteriser, counted on the real context
// (PixelCountingGlApi), and that leaving out work nobody sees leaves the
// picture as it was: the frame is composed on the back buffer (on the frame
// target only while the screen shakes), cleared only around the frame when the
// frame's rectangle is drawn over in full, the scene target is as large as
// the room is shown, and a fully transparent loading figure is not drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

#include "game/screen/rendering_window_for_tests.h"
#include "game/view/loading_indicator.h"
#include "render/pixel_counting_gl_api.h"
#include "render/render_resources.h"
#include "render/rnative_render_target.h"
#include "scene/effect_object.h"
#include "scene/uncovered_area.h"

namespace {

using Rgb = WindowRgb;
using Counts = Renderer::PixelCountingGlApi::Counts;

// A screen effect that draws as the plain render-target copy does.
class PlainScreenEffect : public EffectObject {
 public:
  PlainScreenEffect() { effect = Renderer::GetDefaultEffect(true, false); }
  void Apply() override {}
};

class FramePixelsWindowTest : public RenderingWindowTest {
 protected:
  FramePixelsWindowTest() : RenderingWindowTest(ZEM_ASSET_DIR) {}

  void SetUp() override {
    RenderingWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    host_.classicRunning = true;
    rendering_->CreateScene(qon::ResourceHandle(), nullptr);
  }

  // One running frame, every draw and clear counted.
  void CountFrame() {
    counter_.ResetCounts();
    Renderer::SetGlApi(&counter_);
    rendering_->RenderFrame(1.0f / 60.0f);
    Renderer::SetGlApi(nullptr);
  }
  // What the frame did to the back buffer, where it is composed.
  Counts BackBuffer() const {
    const auto found = counter_.PerTarget().find(0);
    return found != counter_.PerTarget().end() ? found->second : Counts();
  }
  // The targets the frame drew or cleared besides the back buffer.
  size_t OtherTargets() const { return counter_.PerTarget().size() - (counter_.PerTarget().count(0) ? 1 : 0); }
  // Pixels around the frame's rectangle (the scissor box), reaching one pixel into it.
  uint64_t Bands() const {
    const float* area = host_.playArea;
    const int64_t width = static_cast<int64_t>(area[2]) - 2, height = static_cast<int64_t>(area[3]) - 2;
    return static_cast<uint64_t>(int64_t{W} * H - width * height);
  }

  Renderer::PixelCountingGlApi counter_{W, H};
};

TEST_F(FramePixelsWindowTest, TheBackBufferIsClearedOnlyAroundAFrameThatIsDrawnInFull) {
  PlainScreenEffect screenEffect;
  const struct {
    const char* look;
    bool classic;
    bool verbBar;
    bool screenEffect;
    bool whole;  // the whole target is cleared
  } cases[] = {
      {"remastered", false, false, false, false},
      {"remastered with the verb bar", false, true, false, true},  // the room leaves the verb area to the picture below it
      {"remastered under a screen effect", false, false, true, true},
      {"classic", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    if (c.classic) {
      host_.ShowClassicLook();
    } else {
      host_.ShowRemasteredLook();
    }
    host_.options.SetInterfaceFlagA(c.verbBar ? 1 : 0);
    rendering_->SetScene(std::make_unique<SolidScene>(Rgb{40, 80, 120}));
    rendering_->ClearHooks();
    if (c.screenEffect) rendering_->SetScreenEffect(&screenEffect);
    CountFrame();
    const Counts target = BackBuffer();
    EXPECT_EQ(target.cleared, c.whole ? uint64_t{W} * H : Bands());
    EXPECT_LE(OtherTargets(), 1u) << "the scene target at most: no frame target to copy from";
    // The frame's rectangle is drawn in full (with the verb bar twice where the room lies over the picture).
    const uint64_t frame = static_cast<uint64_t>(host_.playArea[2]) * static_cast<uint64_t>(host_.playArea[3]);
    if (c.verbBar) {
      EXPECT_GT(target.drawn, frame);
    } else {
      EXPECT_EQ(target.drawn, frame);
    }
  }
  rendering_->ClearHooks();
}

// The scene target has the pixels of the room's rectangle on screen: at 1280
// x 720 the room is shown 1280 x 691.2 (1822 x 985 frame units letterboxed);
// with the classic verb bar under it, 960 wide and 518.4 high. A frame of the
// room then draws about the window's pixels once into it and once onto the
// back buffer.
TEST_F(FramePixelsWindowTest, TheSceneTargetHasThePixelsTheRoomIsShownAt) {
  const struct {
    bool verbBar;
    uint32_t width, height;
  } cases[] = {{false, 1280, 692}, {true, 960, 519}};
  for (const auto& c : cases) {
    host_.ShowRemasteredLook();
    host_.options.SetInterfaceFlagA(c.verbBar ? 1 : 0);
    rendering_->SetScene(std::make_unique<SolidScene>(Rgb{40, 80, 120}));
    CountFrame();
    const auto* target = static_cast<Renderer::RNativeRenderTarget*>(rendering_->GetSceneTarget().GetIfReady());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetSurface()->GetWidth(), c.width) << c.verbBar;
    EXPECT_EQ(target->GetSurface()->GetHeight(), c.height) << c.verbBar;
    if (!c.verbBar) {
      EXPECT_LE(counter_.Total().drawn + counter_.Total().cleared, uint64_t{3} * W * H);
    }
  }
}

// The room's shown height may change alone: with the verb bar's layout the
// room is 960 wide either way, 518.4 high over the classic game's verb bar
// and the frame's whole 720 without the classic game. The target follows.
TEST_F(FramePixelsWindowTest, TheSceneTargetIsMadeAgainWhenOnlyTheRoomsHeightChanges) {
  host_.ShowRemasteredLook();
  host_.options.SetInterfaceFlagA(1);
  rendering_->SetScene(std::make_unique<SolidScene>(Rgb{40, 80, 120}));
  const struct {
    bool classicRunning;
    uint32_t height;
  } cases[] = {{true, 519}, {false, 720}, {true, 519}};
  for (const auto& c : cases) {
    host_.classicRunning = c.classicRunning;
    CountFrame();
    const auto* target = static_cast<Renderer::RNativeRenderTarget*>(rendering_->GetSceneTarget().GetIfReady());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetSurface()->GetWidth(), 960u) << c.classicRunning;
    EXPECT_EQ(target->GetSurface()->GetHeight(), c.height) << c.classicRunning;
  }
}

// While the classic screen shakes the frame is composed on the frame target
// and copied to the back buffer shifted; still, it is not composed twice.
TEST_F(FramePixelsWindowTest, AShakingScreenIsComposedOnTheFrameTargetAndCopiedOnce) {
  host_.ShowClassicLook();
  host_.shake = 2;
  CountFrame();
  EXPECT_EQ(OtherTargets(), 1u) << "the frame target (the classic look draws no scene)";
  EXPECT_EQ(BackBuffer().drawn, uint64_t{W} * H) << "the black band and the shifted copy, each pixel once";
  host_.shake = 0;
  CountFrame();
  EXPECT_EQ(OtherTargets(), 0u);
}

// A solid scene whose layer leaves a given part of clip space uncovered.
class PartlyCoveringScene : public SolidScene {
 public:
  PartlyCoveringScene(Rgb colour, const scene::UncoveredArea& area) : SolidScene(colour), area_(area) {}
  scene::UncoveredArea GetUncoveredArea() const override { return area_; }

 private:
  scene::UncoveredArea area_;
};

// Only what the room leaves uncovered is cleared in the scene target (1280 x
// 692 here): the pixels whose centres the area holds, or all but holds (an
// eighth of a pixel out), as those are the ones the room's pictures leave
// undrawn. Each of the area's rectangles is cleared on its own.
TEST_F(FramePixelsWindowTest, TheSceneTargetIsClearedOnlyWhereTheRoomLeavesItUncovered) {
  host_.ShowRemasteredLook();
  host_.options.SetInterfaceFlagA(0);
  const auto area = [](std::initializer_list<scene::ClipRect> rects) {
    scene::UncoveredArea a;
    for (const scene::ClipRect& r : rects) a.rects[a.count++] = r;
    return a;
  };
  const struct {
    const char* what;
    scene::UncoveredArea area;
    uint64_t cleared;
  } cases[] = {
      // Pixels 320.5 to 832.5 across, 259.5 to 553.6 up: 320-832 by 259-553.
      {"edges through pixel centres", area({{-0.49921875f, -0.25f, 0.30078125f, 0.6f}}), 513 * 295},
      // From the target's corner to whole pixels: 0-639 by 0-345.
      {"a quarter", area({{-1.0f, -1.0f, 0.0f, 0.0f}}), 640 * 346},
      // Bars 10 pixels wide at both sides, not the whole target between them.
      {"two bars", area({{-1.0f, -1.0f, -0.984375f, 1.0f}, {0.984375f, -1.0f, 1.0f, 1.0f}}), 2 * 10 * 692},
      // A picture's edges a rounding short of the target's sides hold every
      // pixel centre: nothing shows through.
      {"two hairlines", area({{-1.0f, -1.0f, -0.99999994f, 1.0f}, {0.99999988f, -1.0f, 1.0f, 1.0f}}), 0},
      {"nothing", area({}), 0},
  };
  for (const auto& c : cases) {
    rendering_->SetScene(std::make_unique<PartlyCoveringScene>(Rgb{40, 80, 120}, c.area));
    CountFrame();
    ASSERT_EQ(OtherTargets(), 1u) << "the scene target";
    uint64_t cleared = 0;
    for (const auto& [framebuffer, counts] : counter_.PerTarget()) {
      if (framebuffer != 0) cleared = counts.cleared;
    }
    EXPECT_EQ(cleared, c.cleared) << c.what;
  }
}

// Frames of another layout leave colour where the next layout's bands are (the
// verb bar's 4:3 frame reaches the top and bottom rows); the target's two
// halves are each drawn once that way. Cleared only around the frame, the
// following frames still show black bands and the room alone inside.
TEST_F(FramePixelsWindowTest, BandsLeftFromAnotherLayoutAreBlackAgain) {
  host_.ShowRemasteredLook();
  host_.options.SetInterfaceFlagA(1);
  rendering_->SetScene(std::make_unique<SolidScene>(Rgb{250, 250, 250}));
  RenderAndRead();
  RenderAndRead();
  ASSERT_EQ(At(640, 2).r, 250) << "the verb bar's frame reaches the top row";

  host_.options.SetInterfaceFlagA(0);
  const Rgb colour{51, 153, 102};
  rendering_->SetScene(std::make_unique<SolidScene>(colour));
  for (int frame = 0; frame < 2; ++frame) {
    RenderAndRead();
    // The scissor box (0, 15, 1280, 691), rows counted from the bottom.
    int wrong = 0;
    std::string first;
    for (int glRow = 0; glRow < H; ++glRow) {
      const bool inside = glRow >= 15 && glRow < 15 + 691;
      for (int x = 0; x < W; ++x) {
        const Rgb got = At(x, H - 1 - glRow);
        const Rgb expected = inside ? colour : Rgb{0, 0, 0};
        if ((got.r != expected.r || got.g != expected.g || got.b != expected.b) && wrong++ == 0) {
          first = std::to_string(x) + "," + std::to_string(glRow) + " is " + std::to_string(got.r) + "/" +
                  std::to_string(got.g) + "/" + std::to_string(got.b);
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame << ", first at " << first;
  }
}

TEST_F(FramePixelsWindowTest, ATransparentLoadingFigureIsNotDrawn) {
  rendering_->CreateLoadingIndicator();
  LoadingIndicator* indicator = rendering_->GetLoadingIndicator();
  ASSERT_NE(indicator, nullptr);
  for (const float seconds : {0.0f, 0.5f}) {
    indicator->ResetTime();
    indicator->Advance(seconds);
    counter_.ResetCounts();
    Renderer::SetGlApi(&counter_);
    rendering_->RenderLoadingFrame();
    Renderer::SetGlApi(nullptr);
    EXPECT_EQ(counter_.Total().draws, seconds > 0.0f ? 1u : 0u) << seconds << " s";
    EXPECT_EQ(counter_.Total().cleared, uint64_t{W} * H);
  }
}

}  // namespace
