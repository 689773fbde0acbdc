#pragma once
// The master bus's peak limiter: keeps the mixed sum of interleaved stereo
// frames under kCeiling, a hair below full scale, so no sample reaches the
// output device's clamp, without touching material that stays under it.
//
// The signal runs through a delay line of kLookAheadFrames: the gain of each
// frame that goes out is known from the frames behind it. A frame whose louder
// side would pass the ceiling needs the gain that brings it to the ceiling
// (both sides alike, so the stereo image stays); the gain glides down to it
// in a straight line over the look-ahead, so it is there when that frame
// goes out and no step is heard. The gain then holds for a short while,
// returns to 1 smoothly and ends exactly at 1, so frames that never needed it
// pass bit for bit, only kLookAheadFrames late.

#include <cstdint>

namespace mixer {

class MasterLimiter {
 public:
  static constexpr float kCeiling = 0.99f;             // -0.09 dB
  static constexpr uint32_t kLookAheadFrames = 48;     // 1 ms at 48 kHz: the delay and the attack's length
  static constexpr uint32_t kHoldFrames = 480;         // 10 ms at 48 kHz: one low note's period and more
  static constexpr float kReleasePerFrame = 0.99979f;  // the gain's distance to 1 shrinks with a time constant of 0.1 s
  static constexpr float kSnapGap = 1e-4f;             // within this of 1 the gain is 1 again (-0.001 dB)

  // In place, count stereo frames: each frame is replaced by the one
  // kLookAheadFrames before it, limited (silence before the first).
  void Process(float* frames, uint32_t count);
  void Reset();  // silence in the delay line, the gain at 1
  float Gain() const { return 1.0f - cut_; }  // of the last frame that went out

 private:
  static constexpr uint32_t kWindow = kLookAheadFrames + 1;  // the frame going out and those behind it

  // The cut of the frame going out from the cuts the window's frames need:
  // each pulls it down in a straight line that reaches its own need when it
  // goes out.
  float AttackCut() const;
  // The frames through the delay line alone, when none needs a cut.
  void Delay(float* frames, uint32_t count);

  float delay_[kLookAheadFrames * 2] = {};  // the frames not yet out, oldest at `next_`
  float need_[kWindow] = {};                // the cut each frame of the window needs, oldest at `oldest_`
  uint32_t next_ = 0;
  uint32_t oldest_ = 0;
  uint32_t sinceNeed_ = kWindow;  // frames in since the last one that needed a cut (kWindow or more: none in the window)
  // The gain's distance below 1: kept rather than the gain itself, because
  // near 1 a float gain has too few steps left for a smooth release.
  float cut_ = 0.0f;
  uint32_t hold_ = 0;
};

}  // namespace mixer
