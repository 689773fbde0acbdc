#include "twodee/virtual_resolution.h"

#include <gtest/gtest.h>

#include "render/recording_gl_scope.h"
#include "render/render_device.h"
#include "twodee/anchored_position.h"

namespace TwoDee {
namespace {

// The recording scope resets the device, so every test starts from the
// default viewport and leaves none behind.
class VirtualResolutionTest : public ::testing::Test {
 protected:
  void SetViewport(uint32_t width, uint32_t height) {
    ASSERT_TRUE(Renderer::SetWindowedViewport({width, height, 4, 0}));
  }
  Renderer::RecordingGlScope scope_;
};

TEST_F(VirtualResolutionTest, VirtualSizeFollowsTheViewportAspect) {
  struct Case {
    uint32_t width, height;
    float virtualWidth;
    bool wider;
  };
  const Case cases[] = {
      {1920, 1080, 1280.0f, true},   // 16:9
      {1280, 720, 1280.0f, true},
      {1024, 768, 960.0f, false},    // 4:3
      {1400, 900, 1120.0f, false},   // exactly 14:9 is not wider
      {1440, 900, 1152.0f, true},    // 16:10
      {720, 720, 720.0f, false},
  };
  for (const Case& c : cases) {
    SetViewport(c.width, c.height);
    EXPECT_EQ(GetVirtualHeight(), 720.0f);
    EXPECT_FLOAT_EQ(GetVirtualWidth(), c.virtualWidth) << c.width << "x" << c.height;
    EXPECT_EQ(GetScreenWidth(), c.width);
    EXPECT_EQ(GetScreenHeight(), c.height);
    EXPECT_EQ(IsWiderThan14x9(), c.wider) << c.width << "x" << c.height;
  }
}

TEST_F(VirtualResolutionTest, ReadsTheFullscreenViewportWhileFullscreen) {
  SetViewport(1920, 1080);
  ASSERT_TRUE(Renderer::SetFullscreenViewport({1024, 768, 4, 0}));
  ASSERT_TRUE(Renderer::SetFullscreen(true));
  EXPECT_FLOAT_EQ(GetVirtualWidth(), 960.0f);
  EXPECT_EQ(GetScreenWidth(), 1024u);
  EXPECT_FALSE(IsWiderThan14x9());
}

TEST_F(VirtualResolutionTest, VirtualToScreenScalesByHeightOver720InBothAxes) {
  struct Case {
    uint32_t width, height;
    qon::Vector2 in, out;
  };
  const Case cases[] = {
      {1920, 1080, {640, 360}, {960, 540}},
      {1280, 720, {100, 200}, {100, 200}},
      {1024, 768, {960, 720}, {1024, 768}},    // the virtual corner is the screen corner
      {1024, 768, {90, 45}, {96, 48}},         // 768 / 720 = 16 / 15
      {640, 360, {-20, 1440}, {-10, 720}},     // outside the screen scales the same way
  };
  for (const Case& c : cases) {
    SetViewport(c.width, c.height);
    const qon::Vector2 p = VirtualToScreen(c.in);
    EXPECT_NEAR(p.x, c.out.x, 1e-3f) << c.width << "x" << c.height << " x of " << c.in.x;
    EXPECT_NEAR(p.y, c.out.y, 1e-3f) << c.width << "x" << c.height << " y of " << c.in.y;
  }
}

TEST_F(VirtualResolutionTest, ZeroHeightViewportGivesZeroInsteadOfInfinities) {
  SetViewport(800, 0);
  EXPECT_EQ(GetVirtualWidth(), 0.0f);
  const qon::Vector2 p = VirtualToScreen({100, 100});
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
}

TEST_F(VirtualResolutionTest, SceneScaleMaps720UnitsTo985Lines) {
  const qon::Vector2 p = ScaleVirtualToScene({720, 720});
  EXPECT_NEAR(p.x, 985.0f, 1e-3f);
  EXPECT_NEAR(p.y, 985.0f, 1e-3f);
  const qon::Vector2 q = ScaleVirtualToScene({144, -72});
  EXPECT_NEAR(q.x, 197.0f, 1e-3f);
  EXPECT_NEAR(q.y, -98.5f, 1e-3f);
  EXPECT_FLOAT_EQ(kVirtualToSceneScale, 1.3680556f);
}

TEST_F(VirtualResolutionTest, AnchorFlagsPickTheSideAndALaterFlagWins) {
  const Rect rect(100, 50, 200, 80);  // right 300, bottom 130, centre (200, 90)
  struct Case {
    uint32_t flags;
    qon::Vector2 out;
  };
  const Case cases[] = {
      {0, {5, 7}},  // no anchor: the offsets alone
      {kAnchorLeft | kAnchorTop, {105, 57}},
      {kAnchorCentre | kAnchorMiddle, {205, 97}},
      {kAnchorRight | kAnchorBottom, {305, 137}},
      {kAnchorLeft | kAnchorRight, {305, 7}},      // right is tested after left
      {kAnchorCentre | kAnchorRight, {305, 7}},    // and after centre
      {kAnchorLeft | kAnchorCentre, {205, 7}},
      {kAnchorTop | kAnchorMiddle, {5, 97}},       // middle after top
      {kAnchorMiddle | kAnchorBottom, {5, 137}},   // bottom after middle
  };
  for (const Case& c : cases) {
    const qon::Vector2 p = GetAnchoredPosition(rect, 5, 7, c.flags);
    EXPECT_FLOAT_EQ(p.x, c.out.x) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(p.y, c.out.y) << "flags " << c.flags;
  }
}

TEST_F(VirtualResolutionTest, ResolveConvertsVirtualUnitsToScreenOrScene) {
  SetViewport(1920, 1080);
  struct Case {
    AnchoredPosition position;
    qon::Vector2 out;
  };
  const Case cases[] = {
      // Screen centre in pixels from a centred virtual anchor.
      {{0, 0, kAnchorCentre | kAnchorMiddle, true, 0}, {960, 540}},
      // 20 virtual units in from the bottom-right corner: 30 pixels at 1.5 pixels per unit.
      {{-20, -20, kAnchorRight | kAnchorBottom, true, 0}, {1890, 1050}},
      // The same offsets to the room target: the virtual screen is 1280 x 720.
      {{-20, -20, kAnchorRight | kAnchorBottom, true, 1}, {1260 * 985.0f / 720.0f, 700 * 985.0f / 720.0f}},
      // Pixels are not converted and anchor to the pixel screen.
      {{-20, -20, kAnchorRight | kAnchorBottom, false, 1}, {1900, 1060}},
      {{10, 10, kAnchorLeft | kAnchorTop, false, 0}, {10, 10}},
  };
  for (const Case& c : cases) {
    const qon::Vector2 p = c.position.Resolve();
    EXPECT_NEAR(p.x, c.out.x, 1e-2f) << c.position.dx << " anchor " << c.position.anchor;
    EXPECT_NEAR(p.y, c.out.y, 1e-2f) << c.position.dy << " anchor " << c.position.anchor;
  }
}

TEST_F(VirtualResolutionTest, ResolveInRectAnchorsToTheGivenRect) {
  SetViewport(1024, 768);
  const AnchoredPosition position{15, 0, kAnchorLeft | kAnchorMiddle, true, 0};
  const qon::Vector2 p = position.ResolveInRect(Rect(0, 0, 300, 90));  // (15, 45) virtual
  EXPECT_NEAR(p.x, 16.0f, 1e-3f);
  EXPECT_NEAR(p.y, 48.0f, 1e-3f);
}

}  // namespace
}  // namespace TwoDee
