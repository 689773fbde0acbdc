// What frame composition costs the rasteriser, counted on the real context
// (PixelCountingGlApi), and that leaving out work nobody sees leaves the
// picture as it was: the frame target is cleared only around the frame when
// the frame's rectangle is drawn over in full, and a fully transparent loading
// figure is not drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/screen/rendering_window_for_tests.h"
#include "game/view/loading_indicator.h"
#include "render/pixel_counting_gl_api.h"
#include "render/render_resources.h"
#include "scene/effect_object.h"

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
  // What the frame did to the window-sized target that is not the back buffer.
  Counts FrameTarget() const {
    for (const auto& [framebuffer, counts] : counter_.PerTarget()) {
      if (framebuffer != 0 && counts.width == static_cast<uint32_t>(W)) return counts;
    }
    return Counts();
  }
  // Pixels around the frame's rectangle (the scissor box), reaching one pixel into it.
  uint64_t Bands() const {
    const float* area = host_.playArea;
    const int64_t width = static_cast<int64_t>(area[2]) - 2, height = static_cast<int64_t>(area[3]) - 2;
    return static_cast<uint64_t>(int64_t{W} * H - width * height);
  }

  Renderer::PixelCountingGlApi counter_{W, H};
};

TEST_F(FramePixelsWindowTest, TheFrameTargetIsClearedOnlyAroundAFrameThatIsDrawnInFull) {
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
    const Counts target = FrameTarget();
    EXPECT_EQ(target.cleared, c.whole ? uint64_t{W} * H : Bands());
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
