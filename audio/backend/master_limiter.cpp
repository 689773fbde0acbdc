#include "audio/backend/master_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace mixer {

void MasterLimiter::Reset() {
  std::fill(std::begin(delay_), std::end(delay_), 0.0f);
  std::fill(std::begin(need_), std::end(need_), 0.0f);
  next_ = oldest_ = 0;
  sinceNeed_ = kWindow;
  cut_ = 0.0f;
  hold_ = 0;
}

namespace {

// What of a need counts at each place of the window: the frame going out
// (k = 0) whole, the newest 1/kWindow.
template <uint32_t kWindow>
struct Shares {
  float of[kWindow];
  constexpr Shares() : of() {
    for (uint32_t k = 0; k < kWindow; ++k) of[k] = static_cast<float>(kWindow - k) / static_cast<float>(kWindow);
  }
};

}  // namespace

float MasterLimiter::AttackCut() const {
  static constexpr Shares<kWindow> kShares;
  float cut = 0.0f;
  const uint32_t first = kWindow - oldest_;  // places from the oldest to the ring's end
  for (uint32_t k = 0; k < first; ++k) cut = std::max(cut, need_[oldest_ + k] * kShares.of[k]);
  for (uint32_t k = first; k < kWindow; ++k) cut = std::max(cut, need_[k - first] * kShares.of[k]);
  return cut;
}

void MasterLimiter::Delay(float* frames, uint32_t count) {
  constexpr uint32_t kLate = kLookAheadFrames;
  if (count < kLate) {
    for (uint32_t j = 0; j < count; ++j) {
      std::swap(frames[j * 2], delay_[next_ * 2]);
      std::swap(frames[j * 2 + 1], delay_[next_ * 2 + 1]);
      next_ = next_ + 1 == kLate ? 0 : next_ + 1;
    }
    return;
  }
  float tail[kLate * 2];
  std::memcpy(tail, frames + (count - kLate) * 2, sizeof(tail));
  std::memmove(frames + kLate * 2, frames, (count - kLate) * 2 * sizeof(float));
  std::memcpy(frames, delay_ + next_ * 2, (kLate - next_) * 2 * sizeof(float));
  std::memcpy(frames + (kLate - next_) * 2, delay_, next_ * 2 * sizeof(float));
  std::memcpy(delay_, tail, sizeof(tail));
  next_ = 0;
}

void MasterLimiter::Process(float* frames, uint32_t count) {
  // The usual case: no gain to apply or release, none needed ahead or in the block.
  if (cut_ == 0.0f && sinceNeed_ >= kWindow) {
    float peak = 0.0f;
    for (uint32_t i = 0; i < count * 2; ++i) peak = std::max(peak, std::fabs(frames[i]));
    if (peak <= kCeiling) {
      Delay(frames, count);
      return;
    }
  }
  for (uint32_t j = 0; j < count; ++j) {
    float* frame = frames + j * 2;
    // The new frame takes the delay line's oldest place; that one goes out.
    float* slot = delay_ + next_ * 2;
    const float out[2] = {slot[0], slot[1]};
    slot[0] = frame[0];
    slot[1] = frame[1];
    next_ = next_ + 1 == kLookAheadFrames ? 0 : next_ + 1;
    const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    const float need = peak > kCeiling ? 1.0f - kCeiling / peak : 0.0f;
    need_[oldest_] = need;
    oldest_ = oldest_ + 1 == kWindow ? 0 : oldest_ + 1;
    sinceNeed_ = need > 0.0f ? 0 : std::min(sinceNeed_ + 1, kWindow);

    if (hold_ > 0) {
      --hold_;
    } else if (cut_ > 0.0f) {
      cut_ *= kReleasePerFrame;
      if (cut_ < kSnapGap) cut_ = 0.0f;
    }
    if (sinceNeed_ < kWindow) {
      const float attack = AttackCut();
      if (attack >= cut_) {
        cut_ = attack;
        hold_ = kHoldFrames;
      }
    }
    if (cut_ == 0.0f) {
      frame[0] = out[0];
      frame[1] = out[1];
      continue;
    }
    // The gain may leave a loud frame a hair past the ceiling: the clamp keeps the promise.
    const float gain = Gain();
    frame[0] = std::clamp(out[0] * gain, -kCeiling, kCeiling);
    frame[1] = std::clamp(out[1] * gain, -kCeiling, kCeiling);
  }
}

}  // namespace mixer
