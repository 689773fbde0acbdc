#include "runtime/random.h"

namespace qon {

namespace {
uint32_t g_state = 1;  // the C runtime's generator also starts as if seeded with 1
}  // namespace

void Random::Seed(uint32_t seed) { g_state = seed; }

int32_t Random::Next() {
  g_state = g_state * 214013u + 2531011u;  // wraps modulo 2^32 by definition of unsigned arithmetic
  return static_cast<int32_t>((g_state >> 16) & kMax);
}

uint32_t Random::GetState() { return g_state; }

}  // namespace qon
