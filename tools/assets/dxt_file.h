#pragma once
// DXT picture files: block-compressed with libsquish, every mip level (largest
// first, each a 2x2 box filter of the one before) deflated as one zlib stream.
// Pictures drawn by the sprite effects are converted to the (Co, Cg, alpha, Y)
// convention before compression; DXT5 then codes Y in its alpha block.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset_image.h"

namespace Assets {

enum class DxtKind { Dxt1, Dxt1Alpha, Dxt5 };

struct DxtOptions {
  DxtKind kind = DxtKind::Dxt5;
  bool mipmaps = false;   // writes the 'M' header with a level count down to 1x1
  bool spriteColours = true;  // convert to (Co, Cg, alpha, Y) first
};

uint32_t MipLevelCount(uint32_t width, uint32_t height);  // down to 1x1
// The raw blocks of every level, largest first, without header or compression.
std::vector<uint8_t> CompressDxtLevels(const AssetImage& image, const DxtOptions& options);
bool EncodeDxt(const AssetImage& image, const DxtOptions& options, std::vector<uint8_t>& out, std::string& error);

}  // namespace Assets
