#pragma once
// The sprite font file, shared by its reader (twodee/text/font_file.*) and the
// asset builder's writer. Little-endian:
//   0  u32 version (kFontVersion)      4  u32 glyph count N
//   8  u16 last character code L      10  f32 line height
//  14  three u32, not read (written as 0)
//  26  u16 glyph index for each character code 0 .. L
//  26 + 2 (L + 1): N glyph records of 16 bytes:
//      u16 x0, y0, x1, y1 (pixel edges in the glyph sheet), u16 not read,
//      i16 width, i16 advance, u16 not read.
// The glyph sheet is a separate FTX picture named after the font's key: the
// key up to and including its last '.', then "ftx".

#include <cstdint>

namespace TwoDee::Text {

constexpr uint32_t kFontVersion = 5;
constexpr uint32_t kFontHeaderSize = 26;
constexpr uint32_t kFontTableOffset = kFontHeaderSize;
constexpr uint32_t kFontGlyphRecordSize = 16;
constexpr const char* kFontSheetExtension = "ftx";
constexpr uint32_t kFontSheetNameCapacity = 512;  // the sheet name with its terminator must fit

}  // namespace TwoDee::Text
