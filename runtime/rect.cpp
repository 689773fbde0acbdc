/*
 * Builds rectangles from corners and tests overlap per axis.
 */
#include "runtime/rect.h"

namespace qon {

Rect Rect::FromPoints(Vector2 a, Vector2 b) {
  // b minus the midpoint is half the signed diagonal; Abs drops corner order.
  const Vector2 c = a.Add(b).Scale(0.5f);
  return {c, b.Subtract(c).Abs()};
}

bool Rect::Intersects(const Rect& other) const {
  const Vector2 distance = centre.Subtract(other.centre).Abs();
  const Vector2 reach = halfSize.Add(other.halfSize);
  return distance.x < reach.x && distance.y < reach.y;
}

}  // namespace qon
