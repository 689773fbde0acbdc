// The master bus's limiter alone: frames inside full scale pass untouched; a
// loud frame sets one gain for both sides, which holds, then returns to
// exactly 1.
#include "audio/backend/master_limiter.h"

#include <gtest/gtest.h>

#include <vector>

namespace mixer {
namespace {

TEST(MasterLimiterTest, ALoudFrameScalesBothSidesHoldsAndReleasesToExactlyOne) {
  MasterLimiter limiter;
  std::vector<float> frames = {0.5f, -1.0f, 2.0f, 0.5f};
  limiter.Process(frames.data(), 1);
  EXPECT_EQ(frames[0], 0.5f);
  EXPECT_EQ(frames[1], -1.0f) << "full scale itself is not limited";
  limiter.Process(frames.data() + 2, 1);
  EXPECT_EQ(frames[2], 1.0f);
  EXPECT_EQ(frames[3], 0.25f) << "the quiet side keeps its share of the image";

  std::vector<float> quiet(2 * MasterLimiter::kHoldFrames, 0.5f);
  limiter.Process(quiet.data(), MasterLimiter::kHoldFrames);
  EXPECT_EQ(quiet.back(), 0.25f) << "the gain holds";
  EXPECT_EQ(limiter.Gain(), 0.5f);

  quiet.assign(2 * 48000, 0.5f);
  limiter.Process(quiet.data(), 48000);
  EXPECT_GT(quiet[2], 0.25f) << "then it returns";
  EXPECT_LT(quiet[2], 0.5f);
  EXPECT_EQ(limiter.Gain(), 1.0f);
  EXPECT_EQ(quiet.back(), 0.5f);
}

// After the hold the cut shrinks with a time constant of 0.1 s: 4,800 frames
// at 48 kHz leave about 1/e of it.
TEST(MasterLimiterTest, TheGainReturnsWithATimeConstantOfATenthOfASecond) {
  MasterLimiter limiter;
  std::vector<float> frames = {2.0f, 2.0f};
  limiter.Process(frames.data(), 1);
  ASSERT_EQ(limiter.Gain(), 0.5f);
  std::vector<float> quiet(2 * (480 + 4800), 0.1f);
  limiter.Process(quiet.data(), 480 + 4800);
  const float cut = 1.0f - limiter.Gain();
  EXPECT_GT(cut, 0.5f * 0.35f);
  EXPECT_LT(cut, 0.5f * 0.39f);
}

}  // namespace
}  // namespace mixer
