// The font file reader against hand-written bytes and a table of corrupt files.
#include "twodee/text/font_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/assets/sprite_font_writer.h"
#include "twodee/text/font_format.h"

namespace TwoDee::Text {
namespace {

// Version 5, 1 glyph, last code 33, line height 12.5, then the table (all
// glyph 0) and one record (10, 20)-(15, 32), width 5, advance -6.
std::vector<uint8_t> HandWritten() {
  // Offsets 0 to 13: two 32-bit words, the 16-bit last code at 8 and the float at 10, each low
  // byte first. 12.5 is 0x41480000, so its bytes run 00 00 48 41.
  std::vector<uint8_t> b = {5, 0, 0, 0, 1, 0, 0, 0, 33, 0, 0x00, 0x00, 0x48, 0x41};
  b.resize(26, 0xEE);  // the three ignored words: anything
  // Codes 0 to 33 make 34 two-byte entries, so the table ends and the record starts at 26 + 68 =
  // 94; the whole file is 110 bytes.
  b.resize(26 + 2 * 34, 0);
  // FA FF is -6 as a signed 16-bit value. The two unread fields hold nonzero bytes, so a reader
  // that took one of them for the width or the advance would fail the checks.
  const uint8_t record[16] = {10, 0, 20, 0, 15, 0, 32, 0, 0xAB, 0xCD, 5, 0, 0xFA, 0xFF, 0x12, 0x34};
  b.insert(b.end(), record, record + 16);
  return b;
}

TEST(FontFileTest, ReadsHandWrittenBytes) {
  const std::vector<uint8_t> bytes = HandWritten();
  FontFile file;
  std::string error;
  ASSERT_TRUE(ParseFontFile(bytes.data(), bytes.size(), file, error)) << error;
  EXPECT_EQ(file.lineHeight, 12.5f);
  EXPECT_EQ(file.charToGlyph.size(), 34u);
  ASSERT_EQ(file.glyphs.size(), 1u);
  EXPECT_EQ(file.glyphs[0].x0, 10);
  EXPECT_EQ(file.glyphs[0].y1, 32);
  EXPECT_EQ(file.glyphs[0].width, 5);
  EXPECT_EQ(file.glyphs[0].advance, -6);
}

TEST(FontFileTest, TheBuilderWritesTheSameLayout) {
  Assets::FontSpec spec;
  spec.sheetFile = "x.png";
  spec.lineHeight = 12.5f;
  // Code 33 maps to glyph 0, which is also the value of the unmapped entries, so the table stays
  // all zero as in HandWritten.
  spec.glyphs = {{{33}, 10, 20, 15, 32, 5, -6}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Assets::EncodeFont(spec, bytes, error)) << error;
  std::vector<uint8_t> expected = HandWritten();
  for (size_t i = 14; i < 26; ++i) expected[i] = 0;  // the builder writes the ignored fields as zeros
  expected[26 + 2 * 34 + 8] = expected[26 + 2 * 34 + 9] = 0;
  expected[26 + 2 * 34 + 14] = expected[26 + 2 * 34 + 15] = 0;
  EXPECT_EQ(bytes, expected);
}

TEST(FontFileTest, RefusesFilesThatDoNotHoldWhatTheHeaderSays) {
  const std::vector<uint8_t> good = HandWritten();
  const struct {
    const char* what;
    int size;                       // bytes kept (-1: all)
    size_t at;                      // a field to overwrite...
    std::vector<uint8_t> value;     // ...with these bytes
  } cases[] = {
      {"empty file", 0, 0, {}},
      {"shorter than the header", 25, 0, {}},
      {"version 4", -1, 0, {4, 0, 0, 0}},
      {"version 6", -1, 0, {6, 0, 0, 0}},
      {"no glyphs", -1, 4, {0, 0, 0, 0}},
      {"more glyphs than the file holds", -1, 4, {2, 0, 0, 0}},
      {"a huge glyph count", -1, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"a table longer than the file", -1, 8, {0xFF, 0xFF}},
      {"glyph record cut short", 26 + 2 * 34 + 15, 0, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    // A case either cuts the file or overwrites a field. A glyph count of 2 would need 94 + 32 =
    // 126 bytes where 110 exist, and a last code of 65535 a table of 131072 bytes.
    if (c.size >= 0) bytes.resize(static_cast<size_t>(c.size));
    for (size_t i = 0; i < c.value.size(); ++i) bytes[c.at + i] = c.value[i];
    FontFile file;
    std::string error;
    EXPECT_FALSE(ParseFontFile(bytes.data(), bytes.size(), file, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(FontFileTest, SheetNamesReplaceTheExtensionAndMustFitTheirBuffer) {
  std::string name;
  ASSERT_TRUE(MakeFontSheetName("fonts/menu.v2.font", name));
  EXPECT_EQ(name, "fonts/menu.v2.ftx") << "up to the last '.'";
  ASSERT_TRUE(MakeFontSheetName("fonts/plain.", name));
  EXPECT_EQ(name, "fonts/plain.ftx");
  EXPECT_FALSE(MakeFontSheetName("fonts/plain", name)) << "no '.'";
  // The name with its terminator must fit 512 bytes: 508 + "ftx" + 0 does.
  const std::string fits = std::string(507, 'a') + ".font";
  // The limit applies to the sheet name, not to the key: this key is itself 512 characters long,
  // yet its sheet name has 511.
  EXPECT_TRUE(MakeFontSheetName(fits.c_str(), name));
  EXPECT_EQ(name.size(), 511u);
  // 508 letters, the '.', "ftx" and the terminator make 513 bytes, one too many.
  const std::string over = std::string(508, 'a') + ".font";
  EXPECT_FALSE(MakeFontSheetName(over.c_str(), name));
}

}  // namespace
}  // namespace TwoDee::Text
