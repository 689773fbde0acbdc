#pragma once
// The random flow field of free-motion particles: a 128 x 128 grid of unit
// vectors, the smoothed gradient of random heights, wrapping at its edges.
// Particles sample it bilinearly at their position divided by a cell size.

#include <cstdint>
#include <memory>

#include "runtime/vector2.h"

namespace TwoDee::Particles {

class FlowField {
 public:
  static constexpr uint32_t kWidth = 128;
  static constexpr uint32_t kSmoothingPasses = 4;

  // Heights from RandomFloat(-1, 1), row by row; their wrapped central
  // differences, four passes of a 2 x 2 box average, then every vector divided
  // by its length (a zero vector stays zero).
  FlowField();

  const qon::Vector2& At(uint32_t column, uint32_t row) const { return cells_[row * kWidth + column]; }
  // The blend at (x, y) / cellSize, whose fractional parts (scaled by 126)
  // pick the cell and the weights. (0, 0) for a point or cell size that does
  // not give finite coordinates.
  qon::Vector2 Sample(qon::Vector2 position, float cellSize) const;

 private:
  std::unique_ptr<qon::Vector2[]> cells_;
};

}  // namespace TwoDee::Particles
