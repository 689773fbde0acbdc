/*
 * Reads the monotonic clock as a single nanosecond count and sleeps for a given number of
 * milliseconds.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

uint64_t ReadMonotonicTicks() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kMonotonicTicksPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

void SleepMilliseconds(uint32_t milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // When a signal interrupts the sleep, nanosleep stores the remaining time in wait, so the loop
  // sleeps only that.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace platform
