#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "game/shell/game_test_support.h"

namespace {

struct TimingCase {
  const char* name;
  double seconds;                    // every frame's real length
  std::vector<uint32_t> milliseconds;  // frame by frame
  std::vector<int32_t> ticks;
  float frameSeconds;                // what one frame stores
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

class FrameTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(FrameTiming, CarriesFractionsOfMillisecondsAndTicks) {
  const TimingCase& c = GetParam();
  TestGame game;
  game.UseManualClock();
  for (size_t i = 0; i < c.milliseconds.size(); ++i) {
    game.AdvanceClock(c.seconds);
    game.MeasureFrameTime();
    EXPECT_EQ(game.GetFrameMilliseconds(), c.milliseconds[i]) << c.name << " frame " << i;
    EXPECT_EQ(game.GetFrameTicks(), c.ticks[i]) << c.name << " frame " << i;
    EXPECT_EQ(game.GetFrameSeconds(), c.frameSeconds) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTiming,
    ::testing::Values(
        TimingCase{"30 Hz", 1.0 / 30.0, {33, 33, 34, 33, 33, 34}, {8, 8, 8, 8, 8, 8}, 1.0f / 30.0f},
        TimingCase{"60 Hz", 1.0 / 60.0, {16, 17, 17, 16, 17, 17}, {4, 4, 4, 4, 4, 4}, 1.0f / 60.0f},
        // A stall is cut to 1/30 s; the lost time is not made up.
        TimingCase{"0.1 s", 0.1, {33, 33, 34}, {8, 8, 8}, 1.0f / 30.0f}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return "Case" + std::to_string(info.index); });

TEST(FrameTiming, ThreeFramesOfAThirtiethMakeExactlyOneHundredMillisecondsAndTwentyFourTicks) {
  TestGame game;
  game.UseManualClock();
  uint32_t ms = 0;
  int32_t ticks = 0;
  for (int i = 0; i < 300; ++i) {
    game.AdvanceClock(1.0 / 30.0);
    game.MeasureFrameTime();
    ms += game.GetFrameMilliseconds();
    ticks += game.GetFrameTicks();
  }
  EXPECT_EQ(ms, 10000u);
  EXPECT_EQ(ticks, 2400);
}

}  // namespace
