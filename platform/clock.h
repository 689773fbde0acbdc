#pragma once
// The monotonic clock, in nanoseconds.

#include <cstdint>

namespace platform {

constexpr uint64_t kMonotonicTicksPerSecond = 1000000000ull;  // nanoseconds

uint64_t ReadMonotonicTicks();  // never goes backwards; unrelated to wall-clock time
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace platform
