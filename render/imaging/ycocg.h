#pragma once
// The colour convention of textures drawn by the sprite effects: four bytes per
// texel in the order (Co, Cg, alpha, Y), where Co and Cg are offset by 128. The
// PNG reader converts to it on reading, the asset builder converts DXT pictures
// to it before compressing them (so Y sits in DXT5's finely coded alpha), and the
// sprite effects turn it back with their ColorMap and ColorOffset parameters.
// Integer arithmetic with arithmetic right shifts and clamping.

#include <algorithm>
#include <cstdint>

namespace Renderer::Imaging {

inline void RgbaToCoCgAY(int r, int g, int b, int a, uint8_t* out) {
  out[0] = static_cast<uint8_t>(std::clamp(((2 * r - 2 * b + 2) >> 2) + 128, 0, 255));
  out[1] = static_cast<uint8_t>(std::clamp(((2 * g - b - r + 2) >> 2) + 128, 0, 255));
  out[2] = static_cast<uint8_t>(a);
  out[3] = static_cast<uint8_t>(std::clamp((2 * g + b + r + 2) >> 2, 0, 255));
}

}  // namespace Renderer::Imaging
