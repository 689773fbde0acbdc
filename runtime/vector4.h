/*
 * A plain value of four floats that can be built from smaller vectors and used in constant
 * expressions. Operations return a new vector and treat w like the other components.
 */
#pragma once
// Four floats: homogeneous points, matrix rows and (through Colour) colours.

#include "runtime/vector3.h"

namespace qon {

struct Vector4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(Vector2 xy, float z_, float w_) : x(xy.x), y(xy.y), z(z_), w(w_) {}
  constexpr Vector4(Vector3 xyz, float w_) : x(xyz.x), y(xyz.y), z(xyz.z), w(w_) {}

  static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 UnitX() { return {1.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 UnitY() { return {0.0f, 1.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 UnitZ() { return {0.0f, 0.0f, 1.0f, 0.0f}; }
  static constexpr Vector4 UnitW() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  // w is added too: two points with w = 1 add up to w = 2.
  constexpr Vector4 Add(const Vector4& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  constexpr Vector4 Scale(float s) const { return {x * s, y * s, z * s, w * s}; }
  // a + (b - a) * t per component; t outside 0..1 extrapolates.
  static constexpr Vector4 Lerp(float t, const Vector4& a, const Vector4& b) {
    // At t = 1 rounding can miss b when the magnitudes differ widely: from 1e8 to 1 the float
    // result is 0.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  // Order is x, y, z, w.
  constexpr void CopyTo(float* out) const { out[0] = x; out[1] = y; out[2] = z; out[3] = w; }  // writes 4 floats
};

}  // namespace qon
