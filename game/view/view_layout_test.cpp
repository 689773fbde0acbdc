/*
 * Checks ComputeViewLayoutFor through its scissor rectangles, its projection, its eased rows and
 * its display scale. Project applies the matrix to a frame point, so that the projection can be
 * compared with the frame's edges. Except in the easing test both row counts are equal, which
 * fixes the rows whatever t is.
 */
#include "game/view/view_layout.h"

#include <gtest/gtest.h>

namespace {

// Frame units through the row-vector projection.
void Project(const Renderer::Matrix16& m, float x, float y, float* clipX, float* clipY) {
  *clipX = x * m[0] + y * m[4] + m[12];
  *clipY = x * m[1] + y * m[5] + m[13];
}

// The cases reach both sides of the aspect comparison; at exactly 4:3 the two aspects are equal
// and the letterbox branch runs with no bands. In the tall window the height is 801 / 1.85185 =
// 432.5, which leaves bands of 283.7, rounded up to 284.
TEST(ViewLayout, ScissorRectanglesOfTheRemasteredAndClassicRows) {
  const struct {
    float width, height, rows;
    int32_t x, y, w, h;
  } cases[] = {
      {1920, 1080, 144, 0, 22, 1920, 1036},  // 1036.8 high: bands above and below
      {1920, 1080, 200, 240, 0, 1440, 1080},  // 4:3 pillarboxed
      {1280, 720, 144, 0, 15, 1280, 691},
      {1280, 720, 200, 160, 0, 960, 720},
      {640, 480, 200, 0, 0, 640, 480},        // exactly 4:3
      {801, 1000, 144, 0, 284, 801, 432},     // a tall window
  };
  for (const auto& c : cases) {
    const ViewLayout layout = ComputeViewLayoutFor(c.width, c.height, 1.0f, c.rows, c.rows, 0.0f);
    EXPECT_EQ(layout.scissorX, c.x) << c.width << "x" << c.height << " rows " << c.rows;
    EXPECT_EQ(layout.scissorY, c.y) << c.width << "x" << c.height << " rows " << c.rows;
    EXPECT_EQ(layout.scissorWidth, c.w) << c.width << "x" << c.height << " rows " << c.rows;
    EXPECT_EQ(layout.scissorHeight, c.h) << c.width << "x" << c.height << " rows " << c.rows;
  }
}

// With 144 rows the margin is 0 and the bands are 21.6 high; with 200 rows the bands vanish and
// each side bar is 240 wide.
TEST(ViewLayout, TheProjectionPutsTheFrameCornersOnTheFrameEdges) {
  for (float rows : {144.0f, 200.0f}) {
    const ViewLayout layout = ComputeViewLayoutFor(1920, 1080, 1.0f, rows, rows, 0.0f);
    float left, top, right, bottom;
    Project(layout.projection, 0, 0, &left, &top);
    Project(layout.projection, kFrameWidth, kFrameHeight, &right, &bottom);
    // Clip to pixels, y from the top.
    EXPECT_NEAR((left + 1) * 0.5f * 1920, layout.margin * 0.5f, 1e-3) << rows;
    EXPECT_NEAR((right + 1) * 0.5f * 1920, 1920 - layout.margin * 0.5f, 1e-3) << rows;
    EXPECT_NEAR((1 - top) * 0.5f * 1080, (1080 - layout.frameHeight) * 0.5f, 1e-3) << rows;
    EXPECT_NEAR((1 - bottom) * 0.5f * 1080, 1080 - (1080 - layout.frameHeight) * 0.5f, 1e-3) << rows;
  }
}

// At t 0.25 the weight is 3/16 - 2/64 = 0.15625, and 0.15625 x 56 added to 144 gives 152.75. The
// values -1 and 2 show that t is clamped.
TEST(ViewLayout, TheSecondHalfWeightEasesTheRowsFromOneLayoutToTheOther) {
  const struct {
    float t, rows;
  } cases[] = {{0.0f, 144.0f}, {0.5f, 172.0f}, {1.0f, 200.0f}, {-1.0f, 144.0f}, {2.0f, 200.0f}, {0.25f, 152.75f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(ComputeViewLayoutFor(1280, 720, 1.0f, 144, 200, c.t).rows, c.rows) << c.t;
  }
  // 320 / (144 x 1.2) = 320 / 172.8.
  EXPECT_NEAR(ComputeViewLayoutFor(1280, 720, 1.0f, 144, 200, 0).aspect, 1.8518519f, 1e-6);
}

TEST(ViewLayout, ADisplayScaleBelowOneShrinksTheFrameAboutTheCentre) {
  const ViewLayout layout = ComputeViewLayoutFor(1920, 1080, 0.5f, 200, 200, 0.0f);
  EXPECT_EQ(layout.scissorY, 270);  // a quarter of the height above
  EXPECT_EQ(layout.scissorHeight, 540);
  float left, top;
  Project(layout.projection, 0, 0, &left, &top);
  // At frame y 0 only the translation counts: yShift is -0.5, and adding 1 gives 0.5.
  EXPECT_NEAR(top, 0.5f, 1e-6);
}

}  // namespace
