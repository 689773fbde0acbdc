/*
 * Turns monotonic counter ticks into seconds for separate stopwatches and for one process-wide
 * clock. The scale factor and the process start are atomics shared between threads; a Stopwatch
 * has no locking of its own. Conversions fetch the factor through SecondsPerTick, which fills it
 * on demand, so no start-up call is needed.
 */
#include "runtime/stopwatch.h"

#include <atomic>

#include "platform/clock.h"

namespace qon {
namespace {

std::atomic<double> g_secondsPerTick{0.0};
std::atomic<uint64_t> g_processStart{0};
std::atomic<bool> g_processStarted{false};

double SecondsPerTick() {
  InitPerformanceFrequency();
  return g_secondsPerTick.load(std::memory_order_relaxed);
}

}  // namespace

uint64_t ReadPerformanceCounter() { return platform::ReadMonotonicTicks(); }

void InitPerformanceFrequency() {
  if (g_secondsPerTick.load(std::memory_order_relaxed) == 0.0) {
    g_secondsPerTick.store(1.0 / static_cast<double>(platform::kMonotonicTicksPerSecond), std::memory_order_relaxed);
  }
}

double GetElapsedProcessSeconds() {
  const double secondsPerTick = SecondsPerTick();
  const uint64_t now = ReadPerformanceCounter();
  bool expected = false;
  if (g_processStarted.compare_exchange_strong(expected, true)) {
    g_processStart.store(now);
    return 0.0;
  }
  const uint64_t start = g_processStart.load();
  // The counter was read before the exchange, so a caller that lost the race may hold an older
  // tick than the stored start; the unsigned difference would wrap to a huge value.
  if (now < start) {
    return 0.0;
  }
  return static_cast<double>(now - start) * secondsPerTick;
}

Stopwatch::Stopwatch(int32_t mode) : mode_(mode) {
  InitPerformanceFrequency();
  if (mode_ == kRealTime) {
    start_ = ReadPerformanceCounter();
  }
}

double Stopwatch::GetElapsedSeconds() const {
  switch (mode_) {
    case kRealTime:
      return static_cast<double>(static_cast<int64_t>(ReadPerformanceCounter() - start_)) * SecondsPerTick();
    case kManual:
      return manual_;
    default:
      return 0.0;
  }
}

void Stopwatch::Restart() {
  if (mode_ == kRealTime) {
    start_ = ReadPerformanceCounter();
  } else if (mode_ == kManual) {
    manual_ = 0.0;
  }
}

void Stopwatch::SetMode(int32_t mode) {
  if (mode == mode_) {
    return;
  }
  // Must be read while mode_ still names the old mode, since that selects the source.
  const double elapsed = GetElapsedSeconds();
  if (mode == kRealTime) {
    // Back-dates the start: at 1,000 ticks per second, 2.0 manual seconds put it 2,000 ticks
    // before now.
    start_ = ReadPerformanceCounter() - static_cast<uint64_t>(elapsed / SecondsPerTick());
  } else if (mode == kManual) {
    manual_ = elapsed;
  }
  mode_ = mode;
}

void Stopwatch::Advance(double seconds) {
  if (mode_ == kManual) {
    manual_ += seconds;
  }
}

}  // namespace qon
