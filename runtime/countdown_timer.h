#pragma once
// A fixed span of process-clock milliseconds: started with a duration, asked
// how much is left. Independent of frame rate and of pausing.

#include <cstdint>

namespace qon {

class CountdownTimer {
 public:
  using ClockMs = uint32_t (*)();

  CountdownTimer() = default;

  uint32_t Start(uint32_t ms);      // returns the new deadline
  void Clear();                     // back to the constructed state
  bool IsActive() const;            // started and not cleared; stays true after expiry
  bool IsExpired() const;           // now >= deadline as signed 32-bit numbers (true when never started)
  int32_t GetRemainingMs() const;   // 0 when the duration is 0; negative once the deadline passed
  float GetFraction() const;        // 1 just after Start down to 0; only meaningful before expiry

  // Process time in milliseconds: seconds x 1000 truncated to 32 bits.
  static uint32_t NowMs();
  // Replaces the process clock for every timer (null restores it); for tests.
  static void SetClockForTesting(ClockMs clock);

 private:
  uint32_t deadline_ = 0;  // 0 = not started or cleared
  uint32_t duration_ = 0;
};

}  // namespace qon
