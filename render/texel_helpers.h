/*
 * Turns pixel coordinates into the start and end edges of a span, in pixels or as fractions of the
 * texture size.
 */
#pragma once
// Pixel and texel coordinate helpers for sprites and atlases.

#include <cstdint>

#include "runtime/vector2.h"

namespace Renderer {

inline qon::Vector2 PixelEnd(float x, float y) { return {x + 1.0f, y + 1.0f}; }
inline qon::Vector2 PixelStart(float x, float y) { return {x, y}; }
// The end lies one past the pixel: x = 3 in a texture 4 wide gives 4 / 4 = 1.0, where TexelStartUV
// gives 0.75. Width and height must not be 0.
inline qon::Vector2 TexelEndUV(float x, float y, uint32_t width, uint32_t height) {
  return {(x + 1.0f) / static_cast<float>(width), (y + 1.0f) / static_cast<float>(height)};
}
inline qon::Vector2 TexelStartUV(float x, float y, uint32_t width, uint32_t height) {
  return {x / static_cast<float>(width), y / static_cast<float>(height)};
}

}  // namespace Renderer
