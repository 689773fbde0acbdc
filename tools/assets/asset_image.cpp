/*
 * Makes single-colour pictures and halves existing ones, both as tightly packed four-byte pixels.
 */
#include "tools/assets/asset_image.h"

#include <algorithm>

namespace Assets {

AssetImage AssetImage::Solid(uint32_t width, uint32_t height, uint32_t rgba) {
  AssetImage image;
  image.width = width;
  image.height = height;
  // Widening first makes the product a size_t calculation instead of a 32-bit one.
  image.rgba.resize(size_t{width} * height * 4);
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i + 0] = static_cast<uint8_t>(rgba >> 24);
    image.rgba[i + 1] = static_cast<uint8_t>(rgba >> 16);
    image.rgba[i + 2] = static_cast<uint8_t>(rgba >> 8);
    image.rgba[i + 3] = static_cast<uint8_t>(rgba);
  }
  return image;
}

AssetImage AssetImage::HalfSize() const {
  AssetImage out;
  // Halving rounds down, so a width of 5 gives 2 and the last column is not sampled.
  out.width = std::max(1u, width / 2);
  out.height = std::max(1u, height / 2);
  out.rgba.resize(size_t{out.width} * out.height * 4);
  for (uint32_t y = 0; y < out.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x)
      for (uint32_t c = 0; c < 4; ++c) {
        uint32_t sum = 0, n = 0;
        for (uint32_t dy = 0; dy < 2; ++dy)
          for (uint32_t dx = 0; dx < 2; ++dx) {
            // The clamp matters for a side of 1, where the second sample would lie outside; it
            // reads the same pixel twice instead.
            const uint32_t sx = std::min(width - 1, x * 2 + dx), sy = std::min(height - 1, y * 2 + dy);
            sum += rgba[(size_t{sy} * width + sx) * 4 + c];
            ++n;
          }
        // Adding n / 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 + 2) / 4 = 11, where
        // plain division gives 10.
        out.rgba[(size_t{y} * out.width + x) * 4 + c] = static_cast<uint8_t>((sum + n / 2) / n);
      }
  return out;
}

}  // namespace Assets
