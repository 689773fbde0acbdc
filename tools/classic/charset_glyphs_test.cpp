#include "tools/classic/charset_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/classic/classic_text_encoding.h"

namespace classic_builder {
namespace {

// Two glyphs whose bytes are worked out by hand: the largest pixel value is 2,
// so pixels take 2 bits; the table ends at block offset 33 + 1024 = 1057.
TEST(CharsetGlyphs, WritesTheBlockByteForByte) {
  const char source[] =
      "font f height=7 colours=3,4  # a comment\n"
      "glyph 'A' x-offset=1 y-offset=-2\n"
      "#.\n"
      ".#\n"
      "end\n"
      "glyph 66\n"
      "2\n"
      "end\n";
  std::vector<uint8_t> contents;
  std::string error;
  ASSERT_TRUE(BuildCharset(source, "", &contents, &error)) << error;
  // The contents are the block from offset 8 on.
  ASSERT_EQ(contents.size(), 1067u - 8);
  auto block = [&](size_t offset) { return contents[offset - 8]; };
  EXPECT_EQ(block(14), 3);
  EXPECT_EQ(block(15), 4);
  EXPECT_EQ(block(16), 0);
  EXPECT_EQ(block(29), 2);   // bits per pixel
  EXPECT_EQ(block(30), 7);   // font height
  EXPECT_EQ(qon::LoadLE32(&contents[33 + 4 * 65 - 8]), 1057u - 29);
  EXPECT_EQ(qon::LoadLE32(&contents[33 + 4 * 66 - 8]), 1062u - 29);
  EXPECT_EQ(qon::LoadLE32(&contents[33 + 4 * 67 - 8]), 0u);
  // 'A': 2 x 2, offsets +1 and -2, pixels 1 0 0 1 = 01 00 00 01.
  const std::vector<uint8_t> a = {2, 2, 1, 0xFE, 0x41};
  const std::vector<uint8_t> b = {1, 1, 0, 0, 0x80};  // one pixel of value 2: 10, padded
  EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 1057 - 8, contents.begin() + 1062 - 8), a);
  EXPECT_EQ(std::vector<uint8_t>(contents.begin() + 1062 - 8, contents.end()), b);
}

TEST(CharsetGlyphs, PicksTheNamedFontAndTheSmallestDepth) {
  const char source[] =
      "font one height=8\n"
      "glyph 0x0B\n"
      "###\n"
      "end\n"
      "font two height=9\n"
      "glyph '#'\n"
      "f\n"
      "end\n";
  std::vector<uint8_t> contents;
  std::string error;
  ASSERT_TRUE(BuildCharset(source, "one", &contents, &error)) << error;
  EXPECT_EQ(contents[29 - 8], 1);
  EXPECT_EQ(contents[30 - 8], 8);
  ASSERT_TRUE(BuildCharset(source, "two", &contents, &error)) << error;
  EXPECT_EQ(contents[29 - 8], 4);  // value 15 needs 4 bits
  EXPECT_NE(qon::LoadLE32(&contents[33 + 4 * '#' - 8]), 0u);
}

// A word's glyph is its text drawn as the printer draws it: the same bytes as
// that picture drawn by hand, each letter moved by its offsets.
TEST(CharsetGlyphs, AWordIsOneGlyphOfItsLettersAsThePrinterPlacesThem) {
  const std::string letters =
      "glyph 'a'\n#.\n.#\nend\n"
      "glyph 'b' x-offset=1 y-offset=-1\n2\nend\n"
      "glyph 32\n..\nend\n";
  std::vector<uint8_t> word, drawn;
  std::string error;
  ASSERT_TRUE(BuildCharset("font f height=7\nword 0xF5 ab  a\n" + letters, "", &word, &error)) << error;
  ASSERT_TRUE(BuildCharset("font f height=7\n" + letters +
                               "glyph 0xF5 y-offset=-1\n"
                               "...2....\n"
                               "#.....#.\n"
                               ".#.....#\n"
                               "end\n",
                           "", &drawn, &error))
      << error;
  EXPECT_EQ(word, drawn);
}

// A word may use any glyph of its font, words given with a higher code or
// later in the file included: the same bytes as the text spelt out.
TEST(CharsetGlyphs, AWordMayUseALaterWordOfAHigherCode) {
  const std::string letters = "glyph 'a'\n#.\n.#\nend\nglyph 'b' y-offset=-1\n2\nend\n";
  std::vector<uint8_t> nested, spelt;
  std::string error;
  ASSERT_TRUE(BuildCharset("font f height=7\nword 0xF2 a\xF5\nword 0xF5 ba\n" + letters, "", &nested, &error))
      << error;
  ASSERT_TRUE(BuildCharset("font f height=7\nword 0xF2 aba\nword 0xF5 ba\n" + letters, "", &spelt, &error)) << error;
  EXPECT_EQ(nested, spelt);
}

// A word that two other words use is no loop: each of them, and one word
// using both the shared word and another user of it, builds as spelt out,
// whatever order the codes put them in.
TEST(CharsetGlyphs, AWordTwoOtherWordsUseIsAccepted) {
  const std::string letters = "glyph 'a'\n#.\n.#\nend\nglyph 'b' y-offset=-1\n2\nend\n";
  const struct {
    const char* what;
    std::string nested, spelt;
  } cases[] = {
      {"two users, the shared word last", "word 0xF1 a\xF5\nword 0xF2 \xF5" "b\nword 0xF5 ba\n",
       "word 0xF1 aba\nword 0xF2 bab\nword 0xF5 ba\n"},
      {"two users, the shared word first", "word 0xF1 ab\nword 0xF2 \xF1" "a\nword 0xF5 b\xF1\n",
       "word 0xF1 ab\nword 0xF2 aba\nword 0xF5 bab\n"},
      {"a user of the shared word and of its other user", "word 0xF1 \xF2\xF5\nword 0xF2 \xF5" "a\nword 0xF5 ab\n",
       "word 0xF1 abaab\nword 0xF2 aba\nword 0xF5 ab\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> nested, spelt;
    std::string error;
    ASSERT_TRUE(BuildCharset("font f height=7\n" + c.nested + letters, "", &nested, &error)) << error;
    ASSERT_TRUE(BuildCharset("font f height=7\n" + c.spelt + letters, "", &spelt, &error)) << error;
    EXPECT_EQ(nested, spelt);
  }
}

// A font that extends another has the base's glyphs, height and colours and
// adds its own, named by their UTF-8 letter (stored at the letter's code in
// the classic encoding: e acute 0x82); the base stays as it was.
TEST(CharsetGlyphs, AnExtendedFontAddsLettersToItsBase) {
  const char source[] =
      "font base height=7 colours=3,4\n"
      "glyph 'e'\n"
      "#\n"
      "end\n"
      "font accented extends=base\n"
      "glyph '\xC3\xA9'\n"
      "##\n"
      "end\n";
  std::vector<uint8_t> accented, base;
  std::string error;
  ASSERT_TRUE(BuildCharset(source, "accented", &accented, &error)) << error;
  ASSERT_TRUE(BuildCharset(source, "base", &base, &error)) << error;
  const auto glyphAt = [](const std::vector<uint8_t>& contents, int c) { return qon::LoadLE32(&contents[33 + 4 * c - 8]); };
  EXPECT_NE(glyphAt(accented, 'e'), 0u);
  ASSERT_NE(glyphAt(accented, 0x82), 0u);
  EXPECT_EQ(accented[29 - 8 + glyphAt(accented, 0x82)], 2) << "the e acute's width";
  EXPECT_EQ(accented[30 - 8], 7) << "the base's height";
  EXPECT_EQ(accented[14 - 8], 3) << "the base's colours";
  EXPECT_EQ(glyphAt(base, 0x82), 0u);
}

TEST(CharsetGlyphs, RefusesBadSourcesNamingTheLine) {
  struct Case {
    const char* name;
    const char* source;
    const char* font;
    const char* error;
  };
  const Case cases[] = {
      {"glyph before font", "glyph 'a'\n#\nend\n", "", "line 1: a glyph before any font"},
      {"no height", "font f\n", "", "line 1: a font needs height"},
      {"unequal rows", "font f height=5\nglyph 'a'\n##\n#\nend\n", "", "line 4: glyph rows differ"},
      {"bad pixel", "font f height=5\nglyph 'a'\n#x\nend\n", "", "line 3: unknown pixel 'x'"},
      {"no end", "font f height=5\nglyph 'a'\n#\n", "", "line 2: glyph without 'end'"},
      {"empty glyph", "font f height=5\nglyph 'a'\nend\n", "", "line 3: a glyph needs at least one row"},
      {"twice", "font f height=5\nglyph 'a'\n#\nend\nglyph 97\n#\nend\n", "", "line 5: glyph 97 given twice"},
      {"bad char", "font f height=5\nglyph 256\n", "", "line 2: 'glyph' needs a character"},
      {"bad offset", "font f height=5\nglyph 'a' x-offset=200\n", "", "line 2: glyph fields"},
      {"many colours", "font f height=5 colours=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n", "", "colours are up to 15"},
      {"font twice", "font f height=5\nfont f height=6\n", "", "line 2: font 'f' given twice"},
      {"unknown word", "font f height=5\nbold\n", "", "line 2: unknown keyword 'bold'"},
      {"missing font", "font f height=5\n", "g", "no font 'g'"},
      {"which font", "font f height=5\nfont g height=5\n", "", "holds 2 fonts"},
      {"word before font", "word 0xF5 Pick up\n", "", "line 1: a word before any font"},
      {"word without text", "font f height=5\nword 0xF5\n", "", "line 2: 'word' needs a character"},
      {"word twice", "font f height=5\nglyph 245\n#\nend\nword 0xF5 a\n", "", "line 5: glyph 245 given twice"},
      {"word letter missing", "font f height=5\nglyph 'a'\n#\nend\nword 0xF5 ab\n", "", "line 5: the word's 'b' has no glyph"},
      {"word uses itself", "font f height=5\nglyph 'a'\n#\nend\nword 'b' ab\n", "",
       "line 5: word 98 uses itself"},
      {"words use each other", "font f height=5\nglyph 'a'\n#\nend\nword 0xF5 a\xF6\nword 0xF6 \xF5\n", "",
       "line 5: word 245 uses itself, directly or through other words"},
      {"word left of its start", "font f height=5\nglyph 'a' x-offset=-1\n#\nend\nword 0xF5 a\n", "",
       "line 5: the word's 'a' lies left"},
      {"extends a later font", "font g extends=f\nfont f height=5\n", "", "line 1: font 'f' to extend is not given"},
      {"extended glyph twice", "font f height=5\nglyph 'a'\n#\nend\nfont g extends=f\nglyph 97\n#\nend\n", "g",
       "line 6: glyph 97 given twice"},
      {"letter outside the encoding", "font f height=5\nglyph '\xC5\x93'\n#\nend\n", "",
       "line 2: 'glyph' needs a character"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> contents;
    std::string error;
    EXPECT_FALSE(BuildCharset(c.source, c.font, &contents, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

// The demo's own glyph file builds: every font and the glyphs the engine's
// screens draw (letters, the sliders' bar and knob, the arrows).
TEST(CharsetGlyphs, DemoGlyphFileBuildsEveryFont) {
  std::ifstream file(std::string(ZEM_DEMO_DIR) + "/demo.glyphs");
  std::ostringstream text;
  text << file.rdbuf();
  for (const char* font : {"plain", "shadow", "plain-accented", "shadow-accented"}) {
    std::vector<uint8_t> contents;
    std::string error;
    ASSERT_TRUE(BuildCharset(text.str(), font, &contents, &error)) << font << ": " << error;
    for (int c : {int{'A'}, int{'z'}, int{'0'}, int{' '}, 0x0B, 0x0C, 0x18, 0x19, int{'_'}}) {
      EXPECT_NE(qon::LoadLE32(&contents[33 + 4 * c - 8]), 0u) << font << " lacks " << c;
    }
  }
}

// The demo's letters with a descender (g, p, q, y) stand on the x-height as
// the other small letters do and reach below their line: drawn level with
// the capitals, a p reads as a P and a g as a 9.
TEST(CharsetGlyphs, TheDemosDescendersHangBelowTheOtherSmallLetters) {
  std::ifstream file(std::string(ZEM_DEMO_DIR) + "/demo.glyphs");
  std::ostringstream text;
  text << file.rdbuf();
  for (const char* font : {"plain", "shadow", "verbs"}) {
    SCOPED_TRACE(font);
    std::vector<uint8_t> contents;
    std::string error;
    ASSERT_TRUE(BuildCharset(text.str(), font, &contents, &error)) << error;
    // Contents start at block offset 8; glyph offsets count from block offset 29.
    const int depth = contents[29 - 8];
    // The first and last rows of a glyph's text-colour pixels, its y offset added.
    const auto inkRows = [&](uint8_t c) {
      std::pair<int, int> rows{1000, -1000};
      const uint32_t at = qon::LoadLE32(&contents[33 + 4 * c - 8]);
      if (at == 0) return rows;
      const uint8_t* glyph = &contents[29 - 8 + at];
      const int width = glyph[0], height = glyph[1], top = static_cast<int8_t>(glyph[3]);
      for (int i = 0; i < width * height; ++i) {
        int value = 0;
        for (int bit = i * depth; bit < (i + 1) * depth; ++bit) {
          value = value << 1 | ((glyph[4 + bit / 8] >> (7 - bit % 8)) & 1);
        }
        if (value != 1) continue;
        rows.first = std::min(rows.first, top + i / width);
        rows.second = std::max(rows.second, top + i / width);
      }
      return rows;
    };
    const auto small = inkRows('o');
    ASSERT_LT(small.first, small.second) << "no o";
    for (char c : {'g', 'p', 'q', 'y'}) {
      const auto rows = inkRows(static_cast<uint8_t>(c));
      EXPECT_EQ(rows.first, small.first) << c << " does not start at the x-height";
      EXPECT_GT(rows.second, small.second) << c << " does not reach below the line";
    }
  }
}

// The classic verb grid steps 52 pixels across (cells at x 20, 72 and 124):
// every verb's caption, in each of the demo's languages, drawn in the verbs'
// charset (3, the verbs face) at its full height, leaves a gap of at least
// two of its spaces before the next cell, so that neighbouring captions never
// read as one.
TEST(CharsetGlyphs, EveryLanguagesVerbCaptionsLeaveAGapInTheirStepOfTheVerbGrid) {
  std::ifstream file(std::string(ZEM_DEMO_DIR) + "/demo.glyphs");
  std::ostringstream source;
  source << file.rdbuf();
  std::vector<uint8_t> shadow;
  std::string error;
  // The accented face the other languages draw with (it has every letter of the plain one).
  ASSERT_TRUE(BuildCharset(source.str(), "verbs-accented", &shadow, &error)) << error;
  // The block less its 8-byte header: offsets count from block offset 29.
  const auto width = [&](uint8_t c) {
    const uint32_t at = qon::LoadLE32(&shadow[33 + 4 * c - 8]);
    return at == 0 ? 0 : static_cast<int>(shadow[29 - 8 + at]) + static_cast<int8_t>(shadow[29 - 8 + at + 2]);
  };
  ASSERT_EQ(shadow[30 - 8], 9) << "the verbs' charset keeps its height";
  const std::vector<std::string> verbs = {"Go through", "Close",   "Give",    "Push",   "Pull",
                                          "Use",        "Look at", "Pick up", "Talk to"};
  int checked = 0;
  for (const char* code : {"en", "fr", "it", "de", "sp"}) {
    std::ifstream table(std::string(ZEM_DEMO_DIR) + "/localization/" + code + ".uitext.txt");
    ASSERT_TRUE(table) << code;
    std::string line;
    while (std::getline(table, line)) {
      const size_t equals = line.find(" = ");
      if (equals == std::string::npos) continue;
      const std::string key = line.substr(0, equals), caption = line.substr(equals + 3);
      if (std::find(verbs.begin(), verbs.end(), key) == verbs.end()) continue;
      std::string encoded;
      ASSERT_TRUE(ToClassicEncoding(caption, &encoded, &error)) << error;
      int pixels = 0;
      for (char c : encoded) {
        EXPECT_TRUE(c == ' ' || width(static_cast<uint8_t>(c)) > 0) << code << ": \"" << caption << "\" has no glyph for " << c;
        pixels += width(static_cast<uint8_t>(c));
      }
      EXPECT_LE(pixels + 2 * width(' '), 52) << code << ": \"" << caption << "\" is " << pixels << " pixels wide";
      ++checked;
    }
  }
  EXPECT_EQ(checked, 45) << "every language names the nine verbs";
}

}  // namespace
}  // namespace classic_builder
