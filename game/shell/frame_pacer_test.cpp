// How long the run loop waits after a present: the rest of the display's
// refresh period when the swap did not wait for the display, nothing when it
// did or when the frame took longer than a period; a late frame does not
// make the next ones hurry. Times are given, no clock runs.
#include "game/shell/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

TEST(FramePacer, WaitsOutTheRefreshPeriodOnlyWhereTheSwapDidNot) {
  constexpr double kPeriod = 1.0 / 60.0;
  const struct {
    const char* what;
    double swap, now;  // this present's swap time and when it ended, the previous frame at 0
    double wait;
  } cases[] = {
      {"a fast frame, the swap did not wait", 0.001, 0.004, kPeriod - 0.004},
      {"the swap waited for the display", 0.010, 0.0166, 0.0},
      {"a frame longer than a period", 0.001, 0.030, 0.0},
      {"exactly on time", 0.001, kPeriod, 0.0},
  };
  for (const auto& c : cases) {
    FramePacer pacer;
    EXPECT_DOUBLE_EQ(pacer.WaitAfterPresent(0.001, 0.0), 0.0) << "the first frame has no period before it";
    EXPECT_NEAR(pacer.WaitAfterPresent(c.swap, c.now), c.wait, 1e-12) << c.what;
  }
}

TEST(FramePacer, FramesKeepTheCadenceAndALateOneStartsItAfresh) {
  FramePacer pacer;
  pacer.SetRefreshRate(50.0);  // 20 ms
  EXPECT_DOUBLE_EQ(pacer.GetPeriod(), 0.02);
  pacer.WaitAfterPresent(0.0, 1.0);
  // Frames of 5 ms: each waits to the next 20 ms step, measured from the step, not from its own end.
  EXPECT_NEAR(pacer.WaitAfterPresent(0.0, 1.005), 0.015, 1e-9);
  EXPECT_NEAR(pacer.WaitAfterPresent(0.0, 1.026), 0.014, 1e-9);
  // A frame 30 ms late waits nothing; the next step is 20 ms after it.
  EXPECT_DOUBLE_EQ(pacer.WaitAfterPresent(0.0, 1.090), 0.0);
  EXPECT_NEAR(pacer.WaitAfterPresent(0.0, 1.095), 0.015, 1e-9);
  pacer.SetRefreshRate(0.0);
  EXPECT_DOUBLE_EQ(pacer.GetPeriod(), 1.0 / FramePacer::kDefaultRefreshHz) << "a display that does not say";
}

}  // namespace
