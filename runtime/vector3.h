#pragma once
// Three floats; used for 3x3 rotation rows and points with depth.

#include "runtime/vector2.h"

namespace qon {

struct Vector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 xy, float z_) : x(xy.x), y(xy.y), z(z_) {}

  static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 UnitZ() { return {0.0f, 0.0f, 1.0f}; }
};

}  // namespace qon
