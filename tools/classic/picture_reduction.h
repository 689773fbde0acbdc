#pragma once
// The classic builder's step from a composed picture (docs/formats/
// composed-picture.md) to the classic engine's indexed pictures: the picture
// is composed at its classic size and each pixel takes the nearest colour of
// the room's palette among the entries its source line allows. A pixel less
// than half opaque takes the transparent index, where the picture may have one
// (an object's picture: the room's transparent colour; a costume's: colour
// 0); a room background must be opaque.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/assets/asset_image.h"
#include "tools/classic/strip_encoder.h"

namespace classic_builder {

// The palette entries a picture may take: inclusive ranges within 0-255.
struct PaletteEntries {
  std::vector<std::pair<int, int>> ranges;

  bool Contains(int index) const;
};

// "16-191", "1" or a comma list of either ("0,200-203"). False with a message
// on anything else (a range whose first entry is above its last among them).
bool ParsePaletteEntries(const std::string& text, PaletteEntries* out, std::string* error);

// Every pixel of the RGBA image (four bytes a pixel) as the nearest of the
// allowed entries of paletteRgb (RGB triplets): the smallest sum of squared
// component differences, the lowest index on a tie. Left out of the choice:
// entries the palette does not hold, the transparent index, and entries from
// 16 up whose three components are all 252 or more (the engine keeps its own
// colour there). transparentIndex -1 refuses a pixel less than half opaque.
// The result carries transparentIndex. False with a message naming `name`.
bool ReduceToPalette(const Assets::AssetImage& image, const std::vector<uint8_t>& paletteRgb,
                     const PaletteEntries& allowed, int transparentIndex, const std::string& name,
                     IndexedPicture* out, std::string* error);

// Composes the picture source at `path` (its canvas must be width x height;
// width 0 takes any size up to 255 x 255) and reduces it as above.
bool ComposeIndexedPicture(const std::string& path, int width, int height, const std::vector<uint8_t>& paletteRgb,
                           const PaletteEntries& allowed, int transparentIndex, IndexedPicture* out,
                           std::string* error);

}  // namespace classic_builder
