#pragma once
// PNG pictures for the renderer: written as 8-bit RGBA (or RGB when every alpha
// is 255), in plain red-green-blue order; the renderer's reader converts the
// colours on reading.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset_image.h"

namespace Assets {

bool EncodePng(const AssetImage& image, std::vector<uint8_t>& out, std::string& error);
bool DecodePng(const std::vector<uint8_t>& file, AssetImage& out, std::string& error);  // any PNG to RGBA

}  // namespace Assets
