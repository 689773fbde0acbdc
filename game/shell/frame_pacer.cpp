/*
 * Works out each wait from the previous frame's end.
 */
#include "game/shell/frame_pacer.h"

#include <algorithm>

void FramePacer::SetRefreshRate(double hertz) { period_ = 1.0 / (hertz > 0.0 ? hertz : kDefaultRefreshHz); }

double FramePacer::WaitAfterPresent(double swapSeconds, double now) {
  double wait = 0.0;
  if (lastFrame_ >= 0.0 && swapSeconds < period_ * 0.5) wait = std::max(0.0, lastFrame_ + period_ - now);
  // Storing the planned end keeps oversleeping from adding up.
  lastFrame_ = now + wait;
  return wait;
}
