/*
 * Keeps a deadline and a duration in milliseconds and derives every answer from them and the
 * current clock reading, so nothing has to tick a running timer. All timers read the clock through
 * NowMs, which lets one replacement function drive them all.
 */
#include "runtime/countdown_timer.h"

#include <atomic>

#include "runtime/stopwatch.h"

namespace qon {
namespace {

std::atomic<CountdownTimer::ClockMs> g_testClock{nullptr};

}  // namespace

uint32_t CountdownTimer::NowMs() {
  // Loaded once, so the pointer tested for null is the one called.
  if (const ClockMs clock = g_testClock.load(std::memory_order_relaxed)) {
    return clock();
  }
  // Truncated toward zero, then wrapped to 32 bits: deadlines compare as signed differences.
  return static_cast<uint32_t>(static_cast<uint64_t>(GetElapsedProcessSeconds() * 1000.0));
}

void CountdownTimer::SetClockForTesting(ClockMs clock) { g_testClock.store(clock, std::memory_order_relaxed); }

uint32_t CountdownTimer::Start(uint32_t ms) {
  duration_ = ms;
  deadline_ = NowMs() + ms;
  return deadline_;
}

void CountdownTimer::Clear() {
  duration_ = 0;
  deadline_ = 0;
}

bool CountdownTimer::IsActive() const { return deadline_ != 0; }

bool CountdownTimer::IsExpired() const {
  return static_cast<int32_t>(NowMs()) >= static_cast<int32_t>(deadline_);
}

int32_t CountdownTimer::GetRemainingMs() const {
  if (duration_ == 0) {
    return 0;
  }
  // The unsigned difference read as signed goes negative after the deadline: 10100 - 10130 gives
  // -30.
  return static_cast<int32_t>(deadline_ - NowMs());
}

float CountdownTimer::GetFraction() const {
  // Avoids a division by zero for a cleared or zero-length timer.
  if (duration_ == 0) {
    return 0.0f;
  }
  const uint32_t remaining = deadline_ - NowMs();
  return static_cast<float>(remaining) / static_cast<float>(duration_);
}

}  // namespace qon
