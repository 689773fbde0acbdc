#pragma once
// Axis-aligned rectangle kept as centre and half size.
// Trap: FromMinMax does not order its corners, so a half size may be negative.
// GetLeft/GetTop/GetBottom/GetTopLeft/GetWidth/GetHeight/GetSize use the signed
// half size; the Min/Max/AbsSize accessors use its absolute value.

#include "runtime/scale_offset.h"
#include "runtime/vector2.h"

namespace qon {

struct Rect {
  Vector2 centre;
  Vector2 halfSize;

  constexpr Rect() = default;
  constexpr Rect(Vector2 centre_, Vector2 halfSize_) : centre(centre_), halfSize(halfSize_) {}
  constexpr Rect(float centreX, float centreY, float halfWidth, float halfHeight)
      : centre(centreX, centreY), halfSize(halfWidth, halfHeight) {}

  static Rect FromPoints(Vector2 a, Vector2 b);  // any two opposite corners; half size made absolute
  static Rect FromPoints(float ax, float ay, float bx, float by) { return FromPoints({ax, ay}, {bx, by}); }
  static constexpr Rect FromMinMax(Vector2 min, Vector2 max) {  // half size = max - centre, sign kept
    const Vector2 c = min.Add(max).Scale(0.5f);
    return {c, max.Subtract(c)};
  }
  static constexpr Rect FromMinMax(float minX, float minY, float maxX, float maxY) {
    return FromMinMax(Vector2(minX, minY), Vector2(maxX, maxY));
  }
  static constexpr Rect FromPositionSize(float x, float y, float width, float height) {  // (x, y) = top-left
    const Vector2 half(width * 0.5f, height * 0.5f);
    return {Vector2(x, y).Add(half), half};
  }

  constexpr float GetLeft() const { return centre.x - halfSize.x; }
  constexpr float GetTop() const { return centre.y - halfSize.y; }
  constexpr float GetBottom() const { return centre.y + halfSize.y; }
  constexpr Vector2 GetTopLeft() const { return centre.Subtract(halfSize); }
  constexpr float GetWidth() const { return 2.0f * halfSize.x; }
  constexpr float GetHeight() const { return 2.0f * halfSize.y; }
  constexpr Vector2 GetSize() const { return halfSize.Scale(2.0f); }

  Vector2 GetMin() const { return centre.Subtract(halfSize.Abs()); }
  Vector2 GetMax() const { return centre.Add(halfSize.Abs()); }
  float GetMinX() const { return centre.x - qon::Abs(halfSize.x); }
  float GetMinY() const { return centre.y - qon::Abs(halfSize.y); }
  float GetMaxX() const { return centre.x + qon::Abs(halfSize.x); }
  float GetMaxY() const { return centre.y + qon::Abs(halfSize.y); }
  Vector2 GetAbsSize() const { return halfSize.Abs().Scale(2.0f); }

  bool Intersects(const Rect& other) const;  // strict: rectangles that only touch do not intersect

  constexpr Rect Translated(Vector2 v) const { return {centre.Add(v), halfSize}; }
  constexpr Rect DividedBy(Vector2 v) const {  // centre and half size times (1 / v.x, 1 / v.y)
    const Vector2 inverse = Vector2::DivideScalar(1.0f, v);
    return {centre.Multiply(inverse), halfSize.Multiply(inverse)};
  }
  constexpr Rect Transformed(const ScaleOffset& transform) const {
    return {transform.TransformPoint(centre), transform.TransformVector(halfSize)};
  }
};

}  // namespace qon
