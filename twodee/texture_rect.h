#pragma once
// A rectangle of texture coordinates: (u0, v0) at the top-left corner of the
// drawn quad, (u1, v1) at its bottom-right. Swapping a pair mirrors the quad.

namespace TwoDee {

struct TextureRect {
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 1.0f;
  float v1 = 1.0f;
};

// Pixel edges (left, top, right, bottom) of a picture of width x height texels
// in texture coordinates; returned unchanged when `normalised` is set or the
// picture has no size (0 x 0: there is nothing to divide by).
TextureRect ToTextureRect(float left, float top, float right, float bottom, bool normalised, float width,
                          float height);

}  // namespace TwoDee
