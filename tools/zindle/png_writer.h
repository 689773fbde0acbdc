#pragma once
// A small PNG writer for the runner's screenshots: 8-bit RGB, no filtering,
// compressed with zlib.

#include <cstdint>
#include <string>
#include <vector>

namespace zindle_tools {

// rgb holds width x height x 3 bytes, rows top to bottom.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace zindle_tools
