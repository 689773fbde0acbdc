#pragma once
// Clocks: a stopwatch with a real-time and a manual mode, and the process clock.
// Manual mode lets tests and the frame loop drive time by hand.

#include <cstdint>

namespace qon {

uint64_t ReadPerformanceCounter();     // monotonic counter value
void InitPerformanceFrequency();       // caches 1 / counter frequency on the first call
double GetElapsedProcessSeconds();     // seconds since the first call in the process (0 on that call)

class Stopwatch {
 public:
  enum Mode : int32_t { kRealTime = 0, kManual = 1 };

  explicit Stopwatch(int32_t mode = kRealTime);

  double GetElapsedSeconds() const;  // mode 0: counter time; mode 1: the manual total; any other mode: 0
  void Restart();                    // mode 0: start = now; mode 1: manual = 0
  void SetMode(int32_t mode);        // carries the elapsed time over in both directions
  void Advance(double seconds);      // mode 1 only
  int32_t GetMode() const { return mode_; }

 private:
  uint64_t start_ = 0;
  double manual_ = 0.0;
  int32_t mode_ = kRealTime;
};

}  // namespace qon
