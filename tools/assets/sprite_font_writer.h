#pragma once
// The builder's sprite fonts: a readable source names a glyph sheet picture
// and lists the glyphs, and the writer turns it into the font file the
// renderer loads (format in twodee/text/font_format.h; the sheet becomes an
// FTX picture beside it). Source, one directive per line ('#' starts a
// comment line):
//   sheet <picture>         the glyph sheet (PNG, or an art picture: .art), relative to the source
//   channels 1|2            FTX channels (1: alpha only; 2: grey and alpha)
//   line-height <pixels>
//   glyph <codes> <x0> <y0> <x1> <y1> <width> <advance>
// Glyphs are numbered in source order. <codes> is a comma-separated list of
// decimal byte codes or single characters in quotes ('A'); codes no glyph
// names draw glyph 0. The table runs to the highest code, at least 32.
// One source makes a font at several sizes through ScaleFont.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset_image.h"

namespace Assets {

struct FontGlyphSpec {
  std::vector<uint32_t> codes;
  uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixel edges in the sheet
  int16_t width = 0;
  int16_t advance = 0;
};

struct FontSpec {
  std::string sheetFile;
  uint32_t channels = 1;
  float lineHeight = 0.0f;
  std::vector<FontGlyphSpec> glyphs;
};

bool ParseFontSource(const std::string& text, FontSpec& out, std::string& error);
// The font file. Refuses no glyphs and codes above 65,535.
bool EncodeFont(const FontSpec& spec, std::vector<uint8_t>& out, std::string& error);
// The font `factor` times as large: each sheet pixel becomes a factor x factor
// block, and the glyph edges, widths, advances and the line height grow with
// it. Refuses a factor outside 1..16 and sizes past 16 bits; nothing changes then.
bool ScaleFont(uint32_t factor, FontSpec& spec, AssetImage& sheet, std::string& error);
// The same with a factor across and one down: a narrower (or wider) face of
// the same source; the line height grows with the factor down.
bool ScaleFont(uint32_t across, uint32_t down, FontSpec& spec, AssetImage& sheet, std::string& error);

}  // namespace Assets
