#pragma once
// A 2D rotation kept as the sine and cosine of its angle, so that rotating a
// point costs no trigonometry.

#include "runtime/scalar_math.h"
#include "runtime/vector2.h"

namespace qon {

struct Rotation2 {
  float sin = 0.0f;
  float cos = 1.0f;

  constexpr Rotation2() = default;                         // angle 0
  explicit Rotation2(float radians) : sin(Sin(radians)), cos(Cos(radians)) {}
};

// Rotates point about centre: counter-clockwise for positive angles with y up.
constexpr Vector2 RotateAround(Vector2 point, const Rotation2& rotation, Vector2 centre) {
  const Vector2 d = point.Subtract(centre);
  return {centre.x + (d.x * rotation.cos - d.y * rotation.sin), centre.y + (d.x * rotation.sin + d.y * rotation.cos)};
}

}  // namespace qon
