#pragma once
// Small pictures written as text, for demo and test data: a palette of one
// character per colour, then the rows. Format:
//   # comment lines and blank lines before "picture"
//   colour <character> <RRGGBBAA>
//   picture
//   <row of palette characters>      every row as long as the first
// After "picture" every non-empty line is a row, so '#' can be a colour there.

#include <string>

#include "tools/assets/asset_image.h"

namespace Assets {

bool ParseArtPicture(const std::string& text, AssetImage& out, std::string& error);

}  // namespace Assets
