/*
 * Checks Vector2's rounding, its component arithmetic and the sign of a negated zero. Expected
 * values are worked out by hand.
 */
#include "runtime/vector2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qon {
namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place and takes -0 as equal to 0.
void ExpectVector(Vector2 actual, float x, float y) {
  EXPECT_FLOAT_EQ(actual.x, x);
  EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(Vector2, RoundTakesHalvesUpwardsAndFloorGoesDown) {
  struct Case {
    Vector2 in;
    Vector2 rounded;
    Vector2 floored;
  };
  // Round is floor(x + 0.5): -1.5 becomes floor(-1) = -1, where std::round would give -2.
  const Case cases[] = {
      {{-0.5f, 2.5f}, {0.0f, 3.0f}, {-1.0f, 2.0f}},
      {{-1.5f, 0.49f}, {-1.0f, 0.0f}, {-2.0f, 0.0f}},
      {{-0.51f, 7.0f}, {-1.0f, 7.0f}, {-1.0f, 7.0f}},
  };
  for (const Case& c : cases) {
    ExpectVector(c.in.Round(), c.rounded.x, c.rounded.y);
    ExpectVector(c.in.Floor(), c.floored.x, c.floored.y);
  }
}

TEST(Vector2, ArithmeticIsComponentWise) {
  const Vector2 a(3.0f, -4.0f);
  const Vector2 b(2.0f, 0.5f);
  ExpectVector(a.Add(b), 5.0f, -3.5f);
  ExpectVector(a.Subtract(b), 1.0f, -4.5f);
  ExpectVector(a.Multiply(b), 6.0f, -2.0f);
  ExpectVector(a.Scale(-2.0f), -6.0f, 8.0f);
  ExpectVector(a.Abs(), 3.0f, 4.0f);
  ExpectVector(Vector2::DivideScalar(1.0f, b), 0.5f, 2.0f);
  EXPECT_FLOAT_EQ(a.Dot(b), 4.0f);
  EXPECT_FLOAT_EQ(a.Length(), 5.0f);
  EXPECT_FLOAT_EQ(a.DistanceSquared(b), 1.0f + 4.5f * 4.5f);
  ExpectVector(a.Normalised(), 0.6f, -0.8f);
  ExpectVector(Vector2(7.0f), 7.0f, 7.0f);

  // Works on a copy, step by step: (5, -3.5) after the addition, (10, -1.75) after the product,
  // (20, -3.5) after scaling.
  Vector2 v = a;
  v.AddInPlace(b);
  v.MultiplyInPlace(b);
  v.ScaleInPlace(2.0f);
  ExpectVector(v, 20.0f, -3.5f);
}

TEST(Vector2, NegateFlipsTheSignOfZero) {
  const Vector2 n = Vector2::Zero().Negate();
  // A comparison with 0 would pass for either sign, so the sign bit is read.
  EXPECT_TRUE(std::signbit(n.x));
  EXPECT_TRUE(std::signbit(n.y));
}

}  // namespace
}  // namespace qon
