#pragma once
// FramePacer: how long the frame loop waits after a present so that frames
// come no faster than the display shows them. The host asks for a swap
// interval of 1; where the swap does not wait for the display (software GL,
// no vertical sync) the loop waits out the rest of the refresh period itself.
// A swap that took half a period or more waited for the display: then nothing
// more is waited. Frames that take longer than a period are not waited for,
// and a late frame does not make the next ones hurry. Pure arithmetic over the
// times the loop gives (seconds of one monotonic clock).

class FramePacer {
 public:
  static constexpr double kDefaultRefreshHz = 60.0;  // when the display does not say

  void SetRefreshRate(double hertz);  // 0 or less: the default
  double GetPeriod() const { return period_; }
  // The seconds to wait now: the present's swap took `swapSeconds` and ended at `now`.
  double WaitAfterPresent(double swapSeconds, double now);

 private:
  double period_ = 1.0 / kDefaultRefreshHz;
  double lastFrame_ = -1.0;  // when the last frame's wait ended (< 0: none yet)
};
