#include "audio/backend/master_limiter.h"

#include <algorithm>
#include <cmath>

namespace mixer {

void MasterLimiter::Process(float* frames, uint32_t count) {
  // The usual case: nothing near full scale and no gain left to release.
  if (cut_ == 0.0f) {
    float peak = 0.0f;
    for (uint32_t i = 0; i < count * 2; ++i) peak = std::max(peak, std::fabs(frames[i]));
    if (peak <= 1.0f) return;
  }
  for (uint32_t j = 0; j < count; ++j) {
    float* frame = frames + j * 2;
    if (hold_ > 0) {
      --hold_;
    } else if (cut_ > 0.0f) {
      cut_ *= kReleasePerFrame;
      if (cut_ < kSnapGap) cut_ = 0.0f;
    }
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    if (peak * Gain() > 1.0f) {
      cut_ = 1.0f - 1.0f / peak;
      hold_ = kHoldFrames;
    }
    if (cut_ == 0.0f) continue;
    // The gain may leave a loud frame a hair past 1: the clamp keeps the promise.
    const float gain = Gain();
    frame[0] = std::clamp(frame[0] * gain, -1.0f, 1.0f);
    frame[1] = std::clamp(frame[1] * gain, -1.0f, 1.0f);
  }
}

}  // namespace mixer
