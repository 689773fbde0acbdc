#pragma once
// 4x4 matrix of row vectors: points are rows multiplied on the left (v' = v x M),
// the translation sits in row 3, and A.Multiply(B) applies A first, then B.
// In memory the 16 floats run row by row, so elements 0 and 5 are the x and y
// scale and 12 and 13 the translation.

#include "runtime/matrix3.h"
#include "runtime/scale_offset.h"
#include "runtime/vector4.h"

namespace qon {

struct Matrix4 {
  Vector4 rows[4];

  static Matrix4 Identity();
  static Matrix4 Translation(float x, float y, float z);  // identity with row 3 = (x, y, z, 1)
  // Pixel projection, y down: (0, 0) -> (-1, 1), (width, height) -> (1, -1).
  static Matrix4 Orthographic(float width, float height);
  static Matrix4 FromMatrix3(const Matrix3& m);  // m in the upper 3x3, row 3 = (0, 0, 0, 1), zero w column
  static Matrix4 RotationZ(float radians);
  // Uniform scale = transform.scale.x (its y scale is ignored), translation = transform.offset.
  static Matrix4 ScaleTranslation2D(const ScaleOffset& transform);

  Matrix4 Multiply(const Matrix4& other) const;  // this x other
  Vector4 Transform(const Vector4& v) const;     // v x this
};

}  // namespace qon
