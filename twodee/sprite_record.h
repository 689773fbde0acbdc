#pragma once
// One quad of a sprite buffer, and the vertex the buffer writes for each of
// its six corners-of-triangles.

#include <cstdint>

#include "render/gl_state_block.h"
#include "runtime/colour.h"
#include "runtime/resource_handle.h"

namespace TwoDee {

struct SpritePoint {
  float x = 0.0f;
  float y = 0.0f;
};

// Corner order everywhere: top-left, top-right, bottom-right, bottom-left.
enum SpriteCorner : uint32_t { kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3 };

struct SpriteRecord {
  SpritePoint corners[4];  // pixels of the current projection, y down
  float depth = 1.0f;      // z of every vertex and the sort key
  float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;  // (u0, v0) at the top-left, (u1, v1) at the bottom-right
  qon::Colour colours[4];
  qon::ResourceHandle texture;  // counted reference to a "surface"; held until Clear or overwrite
  // Extended buffers only: the render state current when the quad was added,
  // and its CRC, which is what the flush compares.
  Renderer::GLStateBlock state;
  uint32_t stateKey = 0;
};

// The vertex layout of the buffer's stream: position with depth, colour,
// texture coordinates; 36 bytes of native (little-endian) floats.
struct SpriteVertex {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == 36, "the stream's stride and the declaration assume 36-byte vertices");

}  // namespace TwoDee
