/*
 * Builds a grid of random but smoothly varying directions once, then answers lookups from it. The
 * constructor goes from heights to differences to averages to unit vectors, and Sample only reads
 * the finished cells. Building wraps at the edges through Index, while Sample keeps its
 * coordinates low enough to index directly.
 */
#include "twodee/particles/flow_field.h"

#include <cmath>
#include <utility>

#include "twodee/random_float.h"

namespace TwoDee::Particles {

namespace {

constexpr uint32_t kW = FlowField::kWidth;
constexpr uint32_t kMask = kW - 1;  // kW is a power of two: wrapping is a mask
constexpr float kSpan = static_cast<float>(kW - 2);

// Unsigned wrap-around makes column - 1 work at the left edge: 0 - 1 becomes the largest uint32_t,
// and masking with 127 gives column 127.
uint32_t Index(uint32_t column, uint32_t row) { return (row & kMask) * kW + (column & kMask); }

}  // namespace

FlowField::FlowField() : cells_(std::make_unique<qon::Vector2[]>(kW * kW)) {
  auto heights = std::make_unique<float[]>(kW * kW);
  for (uint32_t row = 0; row < kW; ++row)
    for (uint32_t column = 0; column < kW; ++column) heights[Index(column, row)] = RandomFloat(-1.0f, 1.0f);
  auto a = std::make_unique<qon::Vector2[]>(kW * kW);
  auto b = std::make_unique<qon::Vector2[]>(kW * kW);
  for (uint32_t row = 0; row < kW; ++row) {
    for (uint32_t column = 0; column < kW; ++column) {
      a[Index(column, row)] = {heights[Index(column + 1, row)] - heights[Index(column - 1, row)],
                               heights[Index(column, row + 1)] - heights[Index(column, row - 1)]};
    }
  }
  // Each pass writes to a second grid because the last column and row read the first ones through
  // the wrap; in place, they would pick up values already averaged in the same pass.
  for (uint32_t pass = 0; pass < kSmoothingPasses; ++pass) {
    for (uint32_t row = 0; row < kW; ++row) {
      for (uint32_t column = 0; column < kW; ++column) {
        const qon::Vector2 sum = a[Index(column, row)]
                                     .Add(a[Index(column + 1, row)])
                                     .Add(a[Index(column, row + 1)])
                                     .Add(a[Index(column + 1, row + 1)]);
        b[Index(column, row)] = sum.Scale(0.25f);
      }
    }
    // The newest result is back in a, for the next pass and for the normalising loop.
    std::swap(a, b);
  }
  for (uint32_t i = 0; i < kW * kW; ++i) {
    const float length = a[i].Length();
    cells_[i] = length > 0.0f ? a[i].Scale(1.0f / length) : qon::Vector2(0.0f, 0.0f);
  }
}

qon::Vector2 FlowField::Sample(qon::Vector2 position, float cellSize) const {
  float fx = position.x / cellSize;
  float fy = position.y / cellSize;
  // A cell size of 0 gives infinity or NaN, and converting such a value to an integer below would
  // be undefined.
  if (!std::isfinite(fx) || !std::isfinite(fy)) return {0.0f, 0.0f};
  // Subtracting the floor also wraps negative positions: x = -125 with cell size 500 gives -0.25,
  // fraction 0.75, then 94.5, so column 94 with tx = 0.5.
  fx = (fx - std::floor(fx)) * kSpan;
  fy = (fy - std::floor(fy)) * kSpan;
  // A fraction that rounds up to 1 would give column 126: still inside, as
  // the blend reads one column and one row further.
  const uint32_t column = static_cast<uint32_t>(fx);
  const uint32_t row = static_cast<uint32_t>(fy);
  const float tx = fx - static_cast<float>(column);
  const float ty = fy - static_cast<float>(row);
  const qon::Vector2& c00 = cells_[row * kW + column];
  const qon::Vector2& c10 = cells_[row * kW + column + 1];
  const qon::Vector2& c01 = cells_[(row + 1) * kW + column];
  const qon::Vector2& c11 = cells_[(row + 1) * kW + column + 1];
  const float w00 = (1.0f - tx) * (1.0f - ty);
  const float w10 = tx * (1.0f - ty);
  const float w01 = (1.0f - tx) * ty;
  const float w11 = tx * ty;
  return {c00.x * w00 + c10.x * w10 + c01.x * w01 + c11.x * w11, c00.y * w00 + c10.y * w10 + c01.y * w01 + c11.y * w11};
}

}  // namespace TwoDee::Particles
