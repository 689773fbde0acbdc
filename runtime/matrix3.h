#pragma once
// A 3x3 matrix of row vectors; only used to build rotations for Matrix4.

#include "runtime/rotation2.h"
#include "runtime/vector3.h"

namespace qon {

struct Matrix3 {
  Vector3 rows[3];

  // Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1): a row vector times it turns by the angle.
  static constexpr Matrix3 RotationZ(const Rotation2& r) {
    return {{Vector3(r.cos, r.sin, 0.0f), Vector3(-r.sin, r.cos, 0.0f), Vector3(0.0f, 0.0f, 1.0f)}};
  }
  static Matrix3 RotationZ(float radians) { return RotationZ(Rotation2(radians)); }
};

}  // namespace qon
