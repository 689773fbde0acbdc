/*
 * Checks the pose arithmetic and the built-in picture without a renderer: ComputePose is static,
 * and the picture is a plain byte vector. The tests cover timing and fade, placement on the
 * viewport, and where the opaque pixels of the picture lie.
 */
#include "game/view/loading_indicator.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/view/loading_figure_picture.h"

namespace {

TEST(LoadingIndicator, PlaysEighteenStepsHoldsTheLastAndFadesIn) {
  struct Case {
    float time;
    int32_t frame;
    float alpha;
  };
  // The step is the time times ten, truncated, modulo 38. So 1.65 is step 16 (frame 0), 1.75 is
  // step 17 (frame 3), 3.79 is step 37 and still held, 3.85 wraps to step 0, and 4.35 is step 43 -
  // 38 = 5 (frame 1).
  const Case cases[] = {
      {0.0f, 0, 0.0f},   {0.5f, 1, 0.5f},   {1.2f, 2, 1.0f},  {1.65f, 0, 1.0f},
      {1.75f, 3, 1.0f},  {3.79f, 3, 1.0f},  {3.85f, 0, 1.0f}, {4.35f, 1, 1.0f},
  };
  for (const Case& c : cases) {
    const LoadingFigurePose pose = LoadingIndicator::ComputePose(c.time, 1920, 1080);
    EXPECT_EQ(pose.frame, c.frame) << c.time;
    EXPECT_FLOAT_EQ(pose.alpha, c.alpha) << c.time;
  }
}

TEST(LoadingIndicator, CentresTheFirstFrameAndPlacesTheOthersByTheirFootPoint) {
  LoadingFigurePose pose = LoadingIndicator::ComputePose(0.0f, 1920, 1080);
  EXPECT_FLOAT_EQ(pose.left, 936.0f);
  EXPECT_FLOAT_EQ(pose.top, 474.0f);
  EXPECT_FLOAT_EQ(pose.right, 936.0f + 32 * 1.5f);
  EXPECT_FLOAT_EQ(pose.bottom, 474.0f + 73 * 1.8f);
  // Frame 2 is two pixels wider to the left of the foot point: 3 viewport pixels.
  pose = LoadingIndicator::ComputePose(1.2f, 1920, 1080);
  ASSERT_EQ(pose.frame, 2);
  EXPECT_FLOAT_EQ(pose.left, 933.0f);
  EXPECT_FLOAT_EQ(pose.right, 933.0f + 34 * 1.5f);
  EXPECT_FLOAT_EQ(pose.top, 474.0f);
  // Here 640.5 - 24 = 616.5 becomes 616, and 360.5 - 65.7 = 294.8 becomes 294.
  pose = LoadingIndicator::ComputePose(0.0f, 1281, 721);  // odd sizes truncate
  EXPECT_FLOAT_EQ(pose.left, 616.0f);
  EXPECT_FLOAT_EQ(pose.top, 294.0f);
}

TEST(LoadingFigurePicture, EachFrameHoldsAFigureAndNothingLiesOutsideTheFrames) {
  const std::vector<uint8_t> pixels = BuildLoadingFigurePicture();
  ASSERT_EQ(pixels.size(), 256u * 128u * 4u);
  auto alphaAt = [&pixels](int x, int y) { return pixels[(static_cast<size_t>(y) * 256 + x) * 4 + 3]; };
  int outside = 0;
  int inFrame[4] = {};
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (alphaAt(x, y) == 0) continue;
      int owner = -1;
      for (int f = 0; f < 4; ++f) {
        const LoadingFigureFrame& r = kLoadingFigureFrames[f];
        // The frame rectangles do not overlap, so a pixel has at most one owner.
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) owner = f;
      }
      if (owner < 0) {
        ++outside;
      } else {
        ++inFrame[owner];
      }
    }
  }
  EXPECT_EQ(outside, 0);
  for (int f = 0; f < 4; ++f) {
    // The trunk alone is 10 x 32 = 320 pixels, so a frame without it would need its limbs and head
    // to pass.
    EXPECT_GT(inFrame[f], 300) << "frame " << f;
    // The trunk sits over the foot point, 30 rows above it.
    const LoadingFigureFrame& r = kLoadingFigureFrames[f];
    // For frame 0 this is column 1 + 14 = 15 and row 1 + 73 - 1 - 30 = 43 of the picture.
    const size_t at = (static_cast<size_t>(r.y + r.height - 1 - 30) * 256 + r.x - r.offsetX) * 4;
    EXPECT_EQ(pixels[at], kLoadingFigureBody[0]) << "frame " << f;
    EXPECT_EQ(pixels[at + 3], 255) << "frame " << f;
  }
}

}  // namespace
