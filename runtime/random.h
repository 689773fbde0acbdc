#pragma once
// The program-wide pseudo-random generator: the classic 15-bit linear
// congruential generator (state = state * 214013 + 2531011, result bits 16-30).
// One generator for the whole program, so a seeded test sees the same
// sequence every run. Not thread-safe: callers share it on the main thread.

#include <cstdint>

namespace qon {

class Random {
 public:
  static constexpr int32_t kMax = 0x7FFF;

  static void Seed(uint32_t seed);  // the next results follow from seed
  static int32_t Next();            // 0..kMax
  static uint32_t GetState();       // for tests and savegames that must resume a sequence
};

}  // namespace qon
