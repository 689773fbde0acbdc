#pragma once
// Writes the presentation's "bundle" file from a readable source, one
// statement a line (the layout and the language are on
// docs/formats/presentation-bundle.md):
//   picture <name> <width> <height>                   a compound picture, then its parts:
//   part <x> <y> <texture> <sx> <sy> <w> <h>          a texture rectangle placed at (x, y)
//   sprite <name> <surface> <x> <y> <w> <h>           a rectangle of one surface
// Names are stored as their HashName; a texture or surface "-" is none. Blank
// lines and '#' comments are skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/remaster/room_source.h"

namespace presentation_tools {

struct BundlePictureSource {
  std::string name;
  CompoundSource compound;  // the record room data uses too
};

struct BundleSpriteSource {
  std::string name;
  std::string surface;  // empty: none
  int32_t x = 0, y = 0, width = 0, height = 0;
};

struct BundleSource {
  std::vector<BundlePictureSource> pictures;  // in file order
  std::vector<BundleSpriteSource> sprites;
};

// False with "line N: ..." for an unknown statement, a missing or bad number,
// or a part before any picture.
bool ParseBundleSource(const std::string& text, BundleSource* bundle, std::string* error);
std::vector<uint8_t> WriteBundle(const BundleSource& bundle);

}  // namespace presentation_tools
