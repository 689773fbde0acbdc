/*
 * Pins the generator to known output and checks that reseeding replays it; the state is
 * program-wide, so each test seeds first.
 */
#include "runtime/random.h"

#include <gtest/gtest.h>

namespace qon {
namespace {

TEST(Random, SeedOneGivesTheClassicSequence) {
  Random::Seed(1);
  // From state 1 the first step gives 2745024, whose bits 16-30 are 41.
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
  for (int32_t value : expected) EXPECT_EQ(Random::Next(), value);
}

TEST(Random, SameSeedRepeatsAndResultsStayInRange) {
  Random::Seed(12345);
  int32_t first[64];
  for (int32_t& value : first) value = Random::Next();
  Random::Seed(12345);
  for (int32_t value : first) {
    const int32_t again = Random::Next();
    EXPECT_EQ(again, value);
    EXPECT_GE(again, 0);
    EXPECT_LE(again, Random::kMax);
  }
}

}  // namespace
}  // namespace qon
