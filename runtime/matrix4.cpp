/*
 * Builds every matrix as four row vectors and reduces the product to Transform, so the row-vector
 * convention rests on that one function.
 */
#include "runtime/matrix4.h"

namespace qon {

Matrix4 Matrix4::Identity() { return {{Vector4::UnitX(), Vector4::UnitY(), Vector4::UnitZ(), Vector4::UnitW()}}; }

Matrix4 Matrix4::Translation(float x, float y, float z) {
  Matrix4 m = Identity();
  m.rows[3] = Vector4(x, y, z, 1.0f);
  return m;
}

Matrix4 Matrix4::Orthographic(float width, float height) {
  // Both sizes must be non-zero. y is scaled before row 3 adds 1: with height 1080, y = 540 gives
  // -1 + 1 = 0.
  return {{Vector4(2.0f / width, 0.0f, 0.0f, 0.0f), Vector4(0.0f, -2.0f / height, 0.0f, 0.0f),
           Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(-1.0f, 1.0f, 0.0f, 1.0f)}};
}

Matrix4 Matrix4::FromMatrix3(const Matrix3& m) {
  return {{Vector4(m.rows[0], 0.0f), Vector4(m.rows[1], 0.0f), Vector4(m.rows[2], 0.0f), Vector4::UnitW()}};
}

Matrix4 Matrix4::RotationZ(float radians) { return FromMatrix3(Matrix3::RotationZ(radians)); }

Matrix4 Matrix4::ScaleTranslation2D(const ScaleOffset& transform) {
  const float s = transform.scale.x;
  return {{Vector4(s, 0.0f, 0.0f, 0.0f), Vector4(0.0f, s, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
           Vector4(transform.offset.x, transform.offset.y, 0.0f, 1.0f)}};
}

Matrix4 Matrix4::Multiply(const Matrix4& other) const {
  Matrix4 result;
  // Row i of the product is row i of this matrix sent through other; result is separate, so a
  // matrix can be multiplied by itself.
  for (int i = 0; i < 4; ++i) result.rows[i] = other.Transform(rows[i]);
  return result;
}

Vector4 Matrix4::Transform(const Vector4& v) const {
  return rows[0].Scale(v.x).Add(rows[1].Scale(v.y)).Add(rows[2].Scale(v.z)).Add(rows[3].Scale(v.w));
}

}  // namespace qon
