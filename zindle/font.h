#pragma once
// The interpreter's font: 8 x 8 pixels a character, 8 bytes a glyph, top row
// first, bit 7 the left pixel. A set bit takes the cell's colour, a clear one
// colour 0. Codes from 128 draw as blanks.

#include <cstdint>

namespace zindle {

extern const uint8_t kFontGlyphs[128][8];

inline const uint8_t* ZindleGlyph(uint8_t code) { return kFontGlyphs[code < 128 ? code : 32]; }

}  // namespace zindle
