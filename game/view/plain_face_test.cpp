/*
 * Checks the glyph table and the line breaking of the built-in face through its public functions.
 * Widths are measured from sample texts, so the wrap cases do not depend on the exact size of a
 * glyph.
 */
#include "game/view/plain_face.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(PlainFaceTest, EveryPrintableCharacterHasAGlyphAndOthersShowAQuestionMark) {
  // Starts at 33, so the space is not held to the lit-pixel check.
  for (int c = 33; c <= 126; ++c) {
    const PlainGlyph& glyph = GetPlainGlyph(static_cast<char>(c));
    EXPECT_GE(glyph.width, 1) << static_cast<char>(c);
    EXPECT_LE(glyph.width, 8) << static_cast<char>(c);
    uint8_t lit = 0;
    for (uint8_t row : glyph.rows) lit |= row;
    EXPECT_NE(lit, 0) << "no pixel in '" << static_cast<char>(c) << "'";
    // Bit 0 is the leftmost column, so a glyph of width 5 may use bits 0 to 4 only, and the shift
    // must leave nothing.
    EXPECT_EQ(lit >> glyph.width, 0) << "pixels beyond the width of '" << static_cast<char>(c) << "'";
  }
  // Compares addresses: the fallback must be the very same glyph entry, not a lookalike.
  EXPECT_EQ(&GetPlainGlyph('\t'), &GetPlainGlyph('?'));
  EXPECT_EQ(&GetPlainGlyph(static_cast<char>(0xC3)), &GetPlainGlyph('?'));
  const char text[] = "Hi";
  EXPECT_EQ(MeasurePlainText(text, text + 2), GetPlainGlyph('H').width + GetPlainGlyph('i').width + 2);
}

int32_t Width(const std::string& text) { return MeasurePlainText(text.data(), text.data() + text.size()); }

TEST(PlainFaceTest, TextWrapsAtWordsLineFeedsAndCutsAWordTooWide) {
  struct Case {
    const char* text;
    const char* widest;  // the width is this text's
    Lines lines;
  };
  const Case cases[] = {
      {"", "eeeeeeeeee", {}},
      {"eee xx", "eee xx", {"eee xx"}},
      {"eee xx", "eee x", {"eee", "xx"}},
      {"eee\nxx", "eeeeeeeeee", {"eee", "xx"}},
      {"eee\n\nxx", "eeeeeeeeee", {"eee", "", "xx"}},
      {"eeeeeee xx", "eee", {"eee", "eee", "e", "xx"}},
      {"e xxxxx", "xxx", {"e", "xxx", "xx"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapPlainText(c.text, Width(c.widest)), c.lines) << c.text;
  EXPECT_EQ(WrapPlainText(nullptr, 100), Lines{});
}

}  // namespace
