#include "game/screen/autosave_indicator.h"

#include <gtest/gtest.h>

#include "game/screen/game_rendering.h"

namespace {

const DisplayRect kScreen{0, 0, 1280, 720};

TEST(AutosaveIndicator, PulsesWhileASaveIsPendingAndFadesOutWithinOnePeriodAfter) {
  AutosaveIndicator indicator;
  indicator.Setup(qon::ResourceHandle(), 3, 0.075f, 0.075f);
  EXPECT_FALSE(indicator.IsAnimating());
  EXPECT_FALSE(indicator.Update(16, false, kScreen).visible);  // hidden until restarted
  indicator.Restart();
  const struct {
    uint32_t ms;
    bool pending;
    bool visible;
    float alpha;
  } frames[] = {
      {750, true, true, 1.0f},    // the peak of the pulse
      {1000, true, true, 0.25f},  // 1.75 s wraps to 0.25 s while the save runs
      {500, false, true, 1.0f},   // the save ended at 0.75 s: the pulse runs out
      {700, false, true, 0.0109f},
      {100, false, false, 0.0f},  // held at 1.5: hidden for good
      {5000, false, false, 0.0f},
  };
  for (const auto& frame : frames) {
    const AutosaveIconPose pose = indicator.Update(frame.ms, frame.pending, kScreen);
    EXPECT_EQ(pose.visible, frame.visible) << indicator.GetTime();
    if (pose.visible) {
      EXPECT_NEAR(pose.alpha, frame.alpha, 1e-3) << indicator.GetTime();
      EXPECT_NEAR(pose.x, 96.0f, 1e-3);
      EXPECT_NEAR(pose.y, 54.0f, 1e-3);
      EXPECT_NEAR(pose.scale, 1280.0f / 1920.0f, 1e-6);
    }
  }
  EXPECT_FALSE(indicator.IsAnimating());
}

}  // namespace
