/*
 * Checks the hit test and the weights on a right triangle with legs of 4 and on a collinear one,
 * then the turning of a point about a centre away from the origin.
 */
#include "runtime/triangle2.h"

#include <gtest/gtest.h>

#include "runtime/rotation2.h"

namespace qon {
namespace {

TEST(Triangle2, ContainsIncludesCornersAndEdges) {
  const Triangle2 t({0.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, 4.0f});
  struct Case {
    Vector2 p;
    bool inside;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, true}, {{4.0f, 0.0f}, true},  {{0.0f, 4.0f}, true},   // corners
      {{2.0f, 0.0f}, true}, {{2.0f, 2.0f}, true},                         // on edges
      {{1.0f, 1.0f}, true}, {{3.0f, 3.0f}, false}, {{-0.1f, 1.0f}, false}, {{1.0f, -0.1f}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Triangle2, BarycentricWeightsBelongToCorners0And1) {
  const Triangle2 t({0.0f, 0.0f}, {4.0f, 0.0f}, {0.0f, 4.0f});
  const Vector2 atCorner0 = t.GetBarycentric({0.0f, 0.0f});
  EXPECT_FLOAT_EQ(atCorner0.x, 1.0f);
  EXPECT_FLOAT_EQ(atCorner0.y, 0.0f);
  const Vector2 atCorner1 = t.GetBarycentric({4.0f, 0.0f});
  EXPECT_FLOAT_EQ(atCorner1.x, 0.0f);
  EXPECT_FLOAT_EQ(atCorner1.y, 1.0f);
  // The dot products give s = 4 * 16 / 256 = 0.25 and t = 8 * 16 / 256 = 0.5, so corner 0 weighs
  // 0.25.
  const Vector2 mid = t.GetBarycentric({1.0f, 2.0f});
  EXPECT_FLOAT_EQ(mid.x, 0.25f);
  EXPECT_FLOAT_EQ(mid.y, 0.25f);
}

TEST(Triangle2, DegenerateTriangleContainsNothing) {
  // The determinant is 4 * 1 - 2 * 2 = 0; both points then multiply 0 by infinity and get NaN.
  const Triangle2 line({0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f});
  EXPECT_FALSE(line.Contains({0.5f, 0.0f}));
  EXPECT_FALSE(line.Contains({0.5f, 1.0f}));
}

TEST(Rotation2, RotateAroundTurnsAboutTheCentre) {
  const Rotation2 quarter(1.5707963267948966f);
  // The offset (1, 0) from the centre turns into (0, 1), which gives (2, 3).
  const Vector2 r = RotateAround({3.0f, 2.0f}, quarter, {2.0f, 2.0f});
  EXPECT_NEAR(r.x, 2.0f, 1e-6f);
  EXPECT_NEAR(r.y, 3.0f, 1e-6f);
  const Rotation2 none;
  const Vector2 same = RotateAround({3.0f, 2.0f}, none, {2.0f, 2.0f});
  EXPECT_FLOAT_EQ(same.x, 3.0f);
  EXPECT_FLOAT_EQ(same.y, 2.0f);
}

}  // namespace
}  // namespace qon
