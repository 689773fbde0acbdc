#pragma once
// The 2D toolkit's rectangle: top-left corner and size, in the units of
// whoever made it (pixels of the current projection, virtual units or
// texture coordinates).

namespace TwoDee {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}

  constexpr float GetRight() const { return x + width; }
};

}  // namespace TwoDee
