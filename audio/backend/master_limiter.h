#pragma once
// The master bus's peak limiter: keeps the mixed sum of interleaved stereo
// frames inside [-1, 1], the range the output device takes, without touching
// material that stays inside it.
//
// A frame whose louder side would pass full scale sets the gain at once to
// what brings it to full scale (both sides alike, so the stereo image stays);
// the gain holds for a short while, then returns to 1 smoothly and ends
// exactly at 1, so frames that never needed it pass bit for bit. There is no
// look-ahead: the output keeps every frame's place on the clock.

#include <cstdint>

namespace mixer {

class MasterLimiter {
 public:
  static constexpr uint32_t kHoldFrames = 480;        // 10 ms at 48 kHz: one low note's period and more
  static constexpr float kReleasePerFrame = 0.99979f;  // the gain's distance to 1 shrinks with a time constant of 0.1 s
  static constexpr float kSnapGap = 1e-4f;            // within this of 1 the gain is 1 again (-0.001 dB)

  void Process(float* frames, uint32_t count);  // in place, count stereo frames
  void Reset() { cut_ = 0.0f, hold_ = 0; }
  float Gain() const { return 1.0f - cut_; }

 private:
  // The gain's distance below 1: kept rather than the gain itself, because
  // near 1 a float gain has too few steps left for a smooth release.
  float cut_ = 0.0f;
  uint32_t hold_ = 0;
};

}  // namespace mixer
