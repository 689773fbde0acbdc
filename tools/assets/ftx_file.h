#pragma once
// FTX picture files: one or two bytes per pixel (glyph sheets), deflated as one
// zlib stream behind a 16-byte header.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset_image.h"

namespace Assets {

// Channels 1: alpha of each pixel; 2: grey (red) and alpha.
bool EncodeFtx(const AssetImage& image, uint32_t channels, std::vector<uint8_t>& out, std::string& error);
// Raw rows (width x height x channels bytes) as given.
bool EncodeFtxRaw(uint32_t width, uint32_t height, uint32_t channels, const std::vector<uint8_t>& pixels,
                  std::vector<uint8_t>& out, std::string& error);

}  // namespace Assets
