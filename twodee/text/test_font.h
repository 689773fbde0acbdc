#pragma once
// Test support (tests only, header-only): a small font with easy numbers, made
// with the asset builder's writer. Line height 20. Glyph 0 (codes without a
// table entry) and glyph 2 (every printable code but '"', 'x' and the space)
// are 8 wide and advance 10; the space (glyph 1) advances 10 and is 0 wide;
// '"' is glyph 3, 6 wide, advancing 7. 'x' names glyph 99, which does not
// exist. The sheet is 80 x 40 pixels: glyph i covers x 20i .. 20i + 10, y 0 .. 20.

#include <cstdint>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/assets/sprite_font_writer.h"
#include "twodee/text/font_format.h"

namespace TwoDee::Testing {

constexpr float kTestLineHeight = 20.0f;
constexpr uint32_t kTestSheetWidth = 80;
constexpr uint32_t kTestSheetHeight = 40;

inline Assets::FontSpec TestFontSpec() {
  Assets::FontSpec spec;
  spec.sheetFile = "sheet.png";
  spec.lineHeight = kTestLineHeight;
  Assets::FontGlyphSpec fallback{{0}, 0, 0, 10, 20, 8, 10};
  Assets::FontGlyphSpec space{{32}, 20, 0, 30, 20, 0, 10};
  Assets::FontGlyphSpec letter{{}, 40, 0, 50, 20, 8, 10};
  for (uint32_t code = 33; code < 127; ++code)
    if (code != '"') letter.codes.push_back(code);
  Assets::FontGlyphSpec quote{{'"'}, 60, 0, 70, 20, 6, 7};
  spec.glyphs = {fallback, space, letter, quote};
  return spec;
}

inline std::vector<uint8_t> TestFontFile() {
  std::vector<uint8_t> bytes;
  std::string error;
  Assets::EncodeFont(TestFontSpec(), bytes, error);
  qon::StoreLE16(&bytes[Text::kFontTableOffset + 2 * 'x'], 99);  // a glyph past the last one
  return bytes;
}

}  // namespace TwoDee::Testing
