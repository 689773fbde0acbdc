// Controls drawn on a real GL context (Xvfb in the test run) and read back:
// a button's background, focused overlay and caption, a slider's knob, and
// opacity multiplied down the tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "render/gl_test_context.h"
#include "render/render_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/dial_slider.h"
#include "twodee/ui/ui_font_fixture.h"

namespace TwoDee::UI {
namespace {

using TwoDee::Testing::PixelTarget;

class UiPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    world_ = std::make_unique<Testing::FontWorld>(true);
    ASSERT_TRUE(world_->Ready());
    target_ = std::make_unique<PixelTarget>(64, 64);
  }
  void TearDown() override {
    target_.reset();
    world_.reset();
  }
  Control* Root() { return world_->fixture->Root(); }
  void DrawAll() {
    world_->fixture->context->Draw();
    world_->buffer->Flush(Renderer::GetDefaultEffect(false, true));
  }
  static bool Near(const std::vector<int>& pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) <= 3 && std::abs(pixel[1] - g) <= 3 && std::abs(pixel[2] - b) <= 3;
  }

  std::unique_ptr<Testing::FontWorld> world_;
  std::unique_ptr<PixelTarget> target_;
};

TEST_F(UiPixelTest, AFocusedButtonShowsItsBackgroundOverlayAndAlignedCaption) {
  Button* b = Button::Create();
  b->SetRect(4, 4, 56, 28);
  b->SetImageColor(1.0f, 0.0f, 0.0f, 1.0f);
  b->SetFocusedImageColor(qon::Colour(0.0f, 0.0f, 1.0f, 0.5f));
  b->SetFont(world_->font);
  b->SetText("a");  // one glyph 8 wide, 20 high
  b->SetTextAlignment(kTextRight | kTextMiddle);
  b->SetParent(Root());
  Button* plain = Button::Create();
  plain->SetRect(4, 40, 56, 20);
  plain->SetImageColor(0.0f, 1.0f, 0.0f, 1.0f);
  plain->SetParent(Root());
  ASSERT_TRUE(b->SetFocus(true));
  DrawAll();
  // The caption's cell starts at x 60 - 10 = 50, y 4 + (28 - 20) / 2 = 8: yellow glyph pixels.
  EXPECT_TRUE(Near(target_->Pixel(53, 15), 255, 255, 0)) << target_->Pixel(53, 15)[0];
  // Red under half-transparent blue elsewhere on the button.
  EXPECT_TRUE(Near(target_->Pixel(20, 15), 128, 0, 127)) << target_->Pixel(20, 15)[0] << "," << target_->Pixel(20, 15)[2];
  // The unfocused button has no overlay; outside the buttons stays black.
  EXPECT_TRUE(Near(target_->Pixel(20, 50), 0, 255, 0));
  EXPECT_TRUE(Near(target_->Pixel(1, 1), 0, 0, 0));
  EXPECT_TRUE(Near(target_->Pixel(20, 35), 0, 0, 0));
}

TEST_F(UiPixelTest, TheKnobIsDrawnOverTheTrackAtTheValue) {
  DialSlider* s = DialSlider::Create();
  s->SetRect(8, 26, 48, 8);
  s->SetRange(0, 100, 1, 50);
  s->SetTrackColour(qon::Colour(0.5f, 0.5f, 0.5f, 1.0f));
  s->SetKnobColour(qon::Colour(0.0f, 1.0f, 0.0f, 1.0f));
  s->SetKnobSize(6, 16);
  s->SetParent(Root());
  DrawAll();
  // Knob from x 29 to 35 and y 22 to 38 (half a pixel up and left).
  EXPECT_TRUE(Near(target_->Pixel(31, 24), 0, 255, 0));
  EXPECT_TRUE(Near(target_->Pixel(31, 30), 0, 255, 0));
  EXPECT_TRUE(Near(target_->Pixel(20, 30), 128, 128, 128));
  EXPECT_TRUE(Near(target_->Pixel(40, 30), 128, 128, 128));
  EXPECT_TRUE(Near(target_->Pixel(20, 24), 0, 0, 0));
}

TEST_F(UiPixelTest, AChildUnderTwoHalvesDrawsAtAQuarter) {
  Control* outer = Control::Create();
  outer->SetOpacity(0.5f);
  outer->SetParent(Root());
  Control* inner = Control::Create();
  inner->SetOpacity(0.5f);
  inner->SetParent(outer);
  Button* b = Button::Create();
  b->SetRect(8, 8, 48, 48);
  b->SetParent(inner);
  DrawAll();
  const std::vector<int> p = target_->Pixel(32, 32);
  EXPECT_TRUE(Near(p, 64, 64, 64)) << p[0];
}

}  // namespace
}  // namespace TwoDee::UI
