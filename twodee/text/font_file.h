#pragma once
// Reading a sprite font file (layout in twodee/text/font_format.h) into plain
// values. Every count and record is checked against the file size before it
// is read: a file that does not hold what its header promises is refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TwoDee::Text {

struct FontFileGlyph {
  uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel edges in the glyph sheet
  int16_t width = 0;
  int16_t advance = 0;
};

struct FontFile {
  float lineHeight = 0.0f;
  std::vector<uint16_t> charToGlyph;  // last character code + 1 entries (up to 65,536)
  std::vector<FontFileGlyph> glyphs;  // at least one
};

// False with a message in `error` for a wrong version, no glyphs, or a table or
// glyph records running past the end.
bool ParseFontFile(const uint8_t* data, size_t size, FontFile& out, std::string& error);

// The glyph sheet's name for a font key: the key up to and including its last
// '.', then "ftx". False for a key without '.' or a name that does not fit
// the sheet name buffer.
bool MakeFontSheetName(const char* key, std::string& out);

}  // namespace TwoDee::Text
