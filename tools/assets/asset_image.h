#pragma once
// A picture as the builder works on it: 8-bit RGBA, rows top to bottom.

#include <cstdint>
#include <vector>

namespace Assets {

struct AssetImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4 bytes

  static AssetImage Solid(uint32_t width, uint32_t height, uint32_t rgba);  // 0xRRGGBBAA
  AssetImage HalfSize() const;  // 2x2 box filter; a side of 1 stays 1
};

}  // namespace Assets
