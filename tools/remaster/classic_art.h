#pragma once
// Remastered art made from the classic game's own pictures, for the demo: a
// classic room's background decoded from its data source, scaled smoothly to
// the high-resolution size, tinted and cut into tiles that the DXT writer can
// take (sides padded to multiples of 4).

#include <cstdint>
#include <string>

#include "tools/assets/asset_image.h"
#include "tools/classic/classic_source.h"

namespace classic_art {

// The room's background picture (its "room-image" strips) in the colours of
// the room's palette 0; colours the palette lacks are black. False with a
// message when the room, its picture or its palette is missing or a strip
// does not decode.
bool RenderClassicRoom(const classic_builder::ClassicSource& source, int room, Assets::AssetImage* out,
                       std::string* error);

// Bilinear resampling with pixel centres lined up and alpha premultiplied, so
// transparent pixels leave no dark fringe.
Assets::AssetImage ScaleSmoothly(const Assets::AssetImage& in, uint32_t width, uint32_t height);

// Multiplies every pixel by a colour that runs from top (row 0) to bottom
// (last row), both 0xRRGGBB; alpha stays.
void TintVertically(Assets::AssetImage* image, uint32_t top, uint32_t bottom);

// The w x h rectangle at (x, y), which must lie inside the image, with its
// sides padded up to multiples of 4 by repeating the last column and row.
Assets::AssetImage CutTile(const Assets::AssetImage& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

}  // namespace classic_art
