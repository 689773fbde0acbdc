/*
 * Checks rectangle construction, accessors, overlap and transforms against hand-computed values.
 * The cases concentrate on the sign of the half size, which one corner factory keeps and the other
 * removes, and on edges that only touch. The last test covers the scale-and-offset transform that
 * rectangles are mapped through.
 */
#include "runtime/rect.h"

#include <gtest/gtest.h>

namespace qon {
namespace {

void ExpectVector(Vector2 actual, float x, float y) {
  EXPECT_FLOAT_EQ(actual.x, x);
  EXPECT_FLOAT_EQ(actual.y, y);
}

TEST(Rect, FromPointsOrdersCornersAndFromMinMaxKeepsTheSign) {
  const Rect points = Rect::FromPoints(Vector2(10.0f, 20.0f), Vector2(0.0f, 0.0f));
  ExpectVector(points.centre, 5.0f, 10.0f);
  ExpectVector(points.halfSize, 5.0f, 10.0f);

  // The same corners as above, passed larger first: max minus centre is 0 - 5 = -5 and 0 - 10 =
  // -10, so the half size stays negative.
  const Rect minMax = Rect::FromMinMax(10.0f, 20.0f, 0.0f, 0.0f);
  ExpectVector(minMax.centre, 5.0f, 10.0f);
  ExpectVector(minMax.halfSize, -5.0f, -10.0f);
  ExpectVector(minMax.GetMin(), 0.0f, 0.0f);
  ExpectVector(minMax.GetMax(), 10.0f, 20.0f);
  EXPECT_FLOAT_EQ(minMax.GetMinX(), 0.0f);
  EXPECT_FLOAT_EQ(minMax.GetMaxY(), 20.0f);
  ExpectVector(minMax.GetAbsSize(), 10.0f, 20.0f);
  // The signed accessors follow the stored half size.
  EXPECT_FLOAT_EQ(minMax.GetLeft(), 10.0f);
  // With half width -5 the left edge is 5 - (-5) = 10 and the width 2 * -5 = -10.
  EXPECT_FLOAT_EQ(minMax.GetWidth(), -10.0f);
}

TEST(Rect, PositionSizeAccessors) {
  const Rect r = Rect::FromPositionSize(10.0f, 20.0f, 100.0f, 50.0f);
  ExpectVector(r.centre, 60.0f, 45.0f);
  EXPECT_FLOAT_EQ(r.GetLeft(), 10.0f);
  EXPECT_FLOAT_EQ(r.GetTop(), 20.0f);
  EXPECT_FLOAT_EQ(r.GetBottom(), 70.0f);
  ExpectVector(r.GetTopLeft(), 10.0f, 20.0f);
  ExpectVector(r.GetSize(), 100.0f, 50.0f);
  EXPECT_FLOAT_EQ(r.GetHeight(), 50.0f);
}

TEST(Rect, IntersectsOnlyWhenOverlappingStrictly) {
  const Rect a = Rect::FromPositionSize(0.0f, 0.0f, 10.0f, 10.0f);
  struct Case {
    Rect other;
    bool intersects;
  };
  // For the first case the centres are 10 apart in x and the half widths add up to 5 + 5 = 10; the
  // comparison is strict, so touching is no hit. At (9, 9) the distance is 9 on both axes, which
  // is a hit.
  const Case cases[] = {
      {Rect::FromPositionSize(10.0f, 0.0f, 10.0f, 10.0f), false},  // shares the right edge
      {Rect::FromPositionSize(0.0f, 10.0f, 10.0f, 10.0f), false},  // shares the bottom edge
      {Rect::FromPositionSize(9.0f, 9.0f, 10.0f, 10.0f), true},
      {Rect::FromPositionSize(2.0f, 2.0f, 1.0f, 1.0f), true},      // inside
      {Rect::FromPositionSize(2.0f, 20.0f, 1.0f, 1.0f), false},    // overlaps in x only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(a.Intersects(c.other), c.intersects) << c.other.centre.x << "," << c.other.centre.y;
    // Overlap must not depend on which rectangle is asked.
    EXPECT_EQ(c.other.Intersects(a), c.intersects);
  }
}

TEST(Rect, TranslatedDividedByAndTransformed) {
  const Rect r(4.0f, 8.0f, 2.0f, 6.0f);
  const Rect moved = r.Translated({1.0f, -1.0f});
  ExpectVector(moved.centre, 5.0f, 7.0f);
  ExpectVector(moved.halfSize, 2.0f, 6.0f);

  const Rect divided = r.DividedBy({2.0f, 4.0f});
  ExpectVector(divided.centre, 2.0f, 2.0f);
  ExpectVector(divided.halfSize, 1.0f, 1.5f);

  const ScaleOffset transform{{2.0f, 3.0f}, {100.0f, 200.0f}};
  const Rect transformed = r.Transformed(transform);
  // The centre maps as a point, 4 * 2 + 100 = 108, while the half size is only scaled, 2 * 2 = 4;
  // adding the offset to it would corrupt the size.
  ExpectVector(transformed.centre, 108.0f, 224.0f);
  ExpectVector(transformed.halfSize, 4.0f, 18.0f);
}

TEST(ScaleOffset, InverseUndoesTheTransform) {
  const ScaleOffset transform{{4.0f, 0.5f}, {-3.0f, 7.0f}};
  const ScaleOffset inverse = transform.Inverse();
  const Vector2 p(12.5f, -2.0f);
  // p goes to (47, 6) and must come back to (12.5, -2).
  const Vector2 back = inverse.TransformPoint(transform.TransformPoint(p));
  ExpectVector(back, p.x, p.y);
  ExpectVector(transform.TransformVector(p), 50.0f, -1.0f);
}

}  // namespace
}  // namespace qon
