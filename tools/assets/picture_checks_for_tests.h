#pragma once
// What tests ask of a drawn picture (a rectangle of an AssetImage): that it
// draws something, many colours where a flat square has one, and that it was
// drawn at its size, with at least one sharp edge where a small picture
// scaled up smoothly only has soft steps (a picture grown 16 times steps at
// most about 16 levels from one pixel to the next).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "tools/assets/asset_image.h"

namespace Assets {
namespace testing {

// A sharp edge: two neighbouring pixels differ by at least this much in a
// channel (alpha, or a colour weighted by its alpha).
constexpr int kSharpStep = 64;

struct PictureRect {
  uint32_t x, y, width, height;
};

inline bool Holds(const AssetImage& image, const PictureRect& r) {
  return r.x + r.width <= image.width && r.y + r.height <= image.height;
}

inline size_t DistinctColours(const AssetImage& image, const PictureRect& r) {
  std::set<uint32_t> colours;
  for (uint32_t y = r.y; y < r.y + r.height; ++y) {
    for (uint32_t x = r.x; x < r.x + r.width; ++x) {
      const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      colours.insert(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]);
    }
  }
  return colours.size();
}

// The largest step between two pixels side by side or one above the other.
inline int SharpestStep(const AssetImage& image, const PictureRect& r) {
  const auto at = [&](uint32_t x, uint32_t y) { return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4]; };
  const auto step = [](const uint8_t* a, const uint8_t* b) {
    int largest = std::abs(a[3] - b[3]);
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(a[c] * a[3] / 255 - b[c] * b[3] / 255));
    return largest;
  };
  int sharpest = 0;
  for (uint32_t y = r.y; y < r.y + r.height; ++y) {
    for (uint32_t x = r.x; x < r.x + r.width; ++x) {
      if (x + 1 < r.x + r.width) sharpest = std::max(sharpest, step(at(x, y), at(x + 1, y)));
      if (y + 1 < r.y + r.height) sharpest = std::max(sharpest, step(at(x, y), at(x, y + 1)));
    }
  }
  return sharpest;
}

}  // namespace testing
}  // namespace Assets
