#pragma once
// What of a target a frame's first drawing leaves to show of what lay there
// before: a few rectangles in clip space (x right, y up, -1 to 1 across the
// target) that together hold every uncovered point. None: the drawing covers
// the whole target and nothing needs a clear.

#include <cstdint>

namespace scene {

struct ClipRect {
  float x0, y0, x1, y1;
};

struct UncoveredArea {
  static constexpr uint32_t kMostRects = 4;

  ClipRect rects[kMostRects] = {};
  uint32_t count = 0;

  static UncoveredArea Whole() {
    UncoveredArea area;
    area.rects[0] = {-1.0f, -1.0f, 1.0f, 1.0f};
    area.count = 1;
    return area;
  }
  bool IsEmpty() const { return count == 0; }
};

}  // namespace scene
