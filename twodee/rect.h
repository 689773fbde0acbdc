#pragma once
// The 2D toolkit's rectangle: top-left corner and size, in the units of
// whoever made it (pixels of the current projection, virtual units or
// texture coordinates).

#include "runtime/vector2.h"

namespace TwoDee {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

  constexpr float GetX() const { return x; }
  constexpr float GetRight() const { return x + width; }
  constexpr qon::Vector2 GetCentre() const { return {x + width / 2.0f, y + height / 2.0f}; }
  // Edges belong to the rectangle: a point on the right or bottom edge is inside.
  constexpr bool Contains(float px, float py) const {
    return px >= x && py >= y && px <= x + width && py <= y + height;
  }

  constexpr void Set(float x_, float y_, float width_, float height_) {
    x = x_;
    y = y_;
    width = width_;
    height = height_;
  }
  constexpr void SetPosition(float x_, float y_) {
    x = x_;
    y = y_;
  }
  constexpr void SetSize(float width_, float height_) {
    width = width_;
    height = height_;
  }
};

}  // namespace TwoDee
