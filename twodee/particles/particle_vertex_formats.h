#pragma once
// The vertex layouts the two particle effects read. Six vertices per particle:
// the triangles (-1, -1), (1, -1), (1, 1) and (1, 1), (-1, 1), (-1, -1) of a
// unit quad. The corner and a random value r (one per particle slot, the same
// for its six vertices) are written once; the other columns every upload.
//
// Linear motion, 36 bytes: start.xy end.xy (4 floats, position 0),
//   birthTime life (2 floats, texture coordinate 0), corner.xy r (3 floats,
//   texture coordinate 1).
// Free motion, 24 bytes: position.xy ageRatio (3 floats, position 0),
//   corner.xy r (3 floats, texture coordinate 0).

#include <cstdint>

#include "render/vertex_declaration.h"

namespace TwoDee::Particles {

constexpr uint32_t kVerticesPerParticle = 6;
constexpr uint32_t kTrianglesPerParticle = 2;
constexpr float kQuadCorners[kVerticesPerParticle][2] = {{-1, -1}, {1, -1}, {1, 1}, {1, 1}, {-1, 1}, {-1, -1}};

// Element types: 1 two floats, 2 three floats, 3 four floats; usages: 0 position, 3 texture coordinate.
constexpr Renderer::VertexElement kLinearMotionElements[] = {
    {3, 0, 0}, {1, 3, 0}, {2, 3, 1}, Renderer::kVertexElementEnd};
constexpr uint32_t kLinearMotionStride = 36;
constexpr uint32_t kLinearStartEndOffset = 0;
constexpr uint32_t kLinearBirthLifeOffset = 16;
constexpr uint32_t kLinearCornerOffset = 24;

constexpr Renderer::VertexElement kFreeMotionElements[] = {{2, 0, 0}, {2, 3, 0}, Renderer::kVertexElementEnd};
constexpr uint32_t kFreeMotionStride = 24;
constexpr uint32_t kFreePositionAgeOffset = 0;
constexpr uint32_t kFreeCornerOffset = 12;

}  // namespace TwoDee::Particles
