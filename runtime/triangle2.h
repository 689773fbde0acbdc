#pragma once
// A 2D triangle for hit tests by barycentric weights.

#include "runtime/vector2.h"

namespace qon {

struct Triangle2 {
  Vector2 corners[3];

  constexpr Triangle2() = default;
  constexpr Triangle2(Vector2 c0, Vector2 c1, Vector2 c2) : corners{c0, c1, c2} {}

  // (u, v): the weights of corners 0 and 1 (corner 2 weighs 1 - u - v).
  // A degenerate triangle divides by zero and gives non-finite weights.
  Vector2 GetBarycentric(Vector2 p) const;
  bool Contains(Vector2 p) const;  // edges and corners included; false for degenerate triangles
};

}  // namespace qon
