#pragma once
// Two floats for 2D positions, sizes and scales. A plain value: every operation
// returns a new vector unless its name ends in InPlace.

#include <cmath>

#include "runtime/scalar_math.h"

namespace qon {

struct Vector2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr explicit Vector2(float both) : x(both), y(both) {}

  static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 One() { return {1.0f, 1.0f}; }

  constexpr Vector2 Add(Vector2 v) const { return {x + v.x, y + v.y}; }
  constexpr Vector2 Subtract(Vector2 v) const { return {x - v.x, y - v.y}; }
  constexpr Vector2 Multiply(Vector2 v) const { return {x * v.x, y * v.y}; }  // component-wise
  constexpr Vector2 Scale(float s) const { return {x * s, y * s}; }
  constexpr Vector2 Negate() const { return {-x, -y}; }  // flips the sign bits: zero becomes -0
  static constexpr Vector2 DivideScalar(float s, Vector2 v) { return {s / v.x, s / v.y}; }

  constexpr void AddInPlace(Vector2 v) { x += v.x; y += v.y; }
  constexpr void MultiplyInPlace(Vector2 v) { x *= v.x; y *= v.y; }
  constexpr void ScaleInPlace(float s) { x *= s; y *= s; }

  Vector2 Abs() const { return {qon::Abs(x), qon::Abs(y)}; }
  Vector2 Floor() const { return {std::floor(x), std::floor(y)}; }
  Vector2 Round() const { return {std::floor(x + 0.5f), std::floor(y + 0.5f)}; }  // halves round up: -0.5 -> 0

  constexpr float Dot(Vector2 v) const { return x * v.x + y * v.y; }
  float Length() const { return Sqrt(Dot(*this)); }
  constexpr float DistanceSquared(Vector2 v) const { return Subtract(v).Dot(Subtract(v)); }
  Vector2 Normalised() const { return Scale(1.0f / Length()); }  // the zero vector gives NaNs; callers avoid it
};

}  // namespace qon
