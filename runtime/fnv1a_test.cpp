#include "runtime/fnv1a.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The published FNV-1a 64-bit values, and a fingerprint folded in pieces
// equal to the one taken whole.
TEST(Fnv1a64, GivesThePublishedValuesAndFoldsInPieces) {
  const auto of = [](const char* text) { return qon::Fnv1a64(reinterpret_cast<const uint8_t*>(text), std::strlen(text)); };
  EXPECT_EQ(of(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(of("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(of("foobar"), 0x85944171f73967e8ull);
  const auto* bytes = reinterpret_cast<const uint8_t*>("foobar");
  EXPECT_EQ(qon::Fnv1a64(bytes + 3, 3, qon::Fnv1a64(bytes, 3)), of("foobar"));
}

}  // namespace
