// The builder's readable sources: art pictures, font sources and bundle
// manifests, read as their format pages describe and refused with a message
// naming the line where they are wrong.
#include <gtest/gtest.h>

#include <string>

#include "tools/assets/art_picture.h"
#include "tools/assets/bundle_writer.h"
#include "tools/assets/effect_manifest.h"
#include "tools/assets/sprite_font_writer.h"

namespace Assets {
namespace {

// The leading '#' line is a comment, yet "colour #" defines '#' as a picture character, so the
// parser has to tell the two uses apart. The picture is 2 by 2 with '#' at top right and bottom
// left.
TEST(ReadableSourcesTest, AnArtPictureMapsEachCharacterToItsColour) {
  AssetImage image;
  std::string error;
  ASSERT_TRUE(ParseArtPicture("# two colours\ncolour . 00000000\ncolour # ff8000ff\npicture\n.#\n#.\n", image, error))
      << error;
  ASSERT_EQ(image.width, 2u);
  ASSERT_EQ(image.height, 2u);
  // Offset 4 is the second pixel of the top row, the '#', whose ff8000ff is read as red, green,
  // blue, alpha. Offset 3 below is the alpha of the '.' before it.
  EXPECT_EQ(image.rgba[4 + 0], 0xFF);
  EXPECT_EQ(image.rgba[4 + 1], 0x80);
  EXPECT_EQ(image.rgba[4 + 3], 0xFF);
  EXPECT_EQ(image.rgba[3], 0x00);
  // In order: rows of unequal length, a character with no colour, a colour name of two characters,
  // a digit that is not hexadecimal, no picture at all, and an unknown directive.
  for (const char* bad : {"colour . 00000000\npicture\n..\n.\n", "colour . 00000000\npicture\n.x\n",
                          "colour .. 00000000\npicture\n.\n", "colour . 0000zz00\npicture\n.\n",
                          "colour . 00000000\n", "shade . 00000000\npicture\n.\n"}) {
    EXPECT_FALSE(ParseArtPicture(bad, image, error)) << bad;
  }
}

// One glyph may serve several codes, quoted or numeric, and its advance may be negative.
TEST(ReadableSourcesTest, AFontSourceListsCodesByNumberOrCharacter) {
  FontSpec spec;
  std::string error;
  ASSERT_TRUE(ParseFontSource("sheet s.art\nchannels 2\nline-height 9.5\nglyph 32 0 0 4 9 0 4\n"
                              "glyph 'A','a',200 4 0 9 9 5 -6\n",
                              spec, error))
      << error;
  EXPECT_EQ(spec.sheetFile, "s.art");
  EXPECT_EQ(spec.channels, 2u);
  EXPECT_EQ(spec.lineHeight, 9.5f);
  ASSERT_EQ(spec.glyphs.size(), 2u);
  EXPECT_EQ(spec.glyphs[1].codes, (std::vector<uint32_t>{'A', 'a', 200}));
  EXPECT_EQ(spec.glyphs[1].advance, -6);
  // In order: no sheet, no glyphs, three channels, two characters inside one pair of quotes, five
  // numbers instead of six, an edge above 65535, and an advance above 32767.
  for (const char* bad : {"glyph 32 0 0 4 9 0 4\n", "sheet s.png\n", "sheet s.png\nchannels 3\nglyph 32 0 0 4 9 0 4\n",
                          "sheet s.png\nglyph 'AB' 0 0 4 9 0 4\n", "sheet s.png\nglyph 32 0 0 4 9 0\n",
                          "sheet s.png\nglyph 32 0 0 70000 9 0 4\n", "sheet s.png\nglyph 32 0 0 4 9 0 40000\n"}) {
    EXPECT_FALSE(ParseFontSource(bad, spec, error)) << bad;
  }
  // Built by hand, with everything else in range, so that the code 70000 alone can cause the
  // refusal. The parser would let this code through; the limit is kept by EncodeFont.
  spec = FontSpec{};
  spec.glyphs = {{{70000}, 0, 0, 1, 1, 1, 1}};
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(EncodeFont(spec, bytes, error)) << "codes above 65535 do not fit the table";
}

// One source, several sizes: every sheet pixel becomes a block, every measure grows.
TEST(ReadableSourcesTest, AScaledFontGrowsItsSheetAndEveryMeasure) {
  FontSpec spec;
  std::string error;
  ASSERT_TRUE(ParseFontSource("sheet s.art\nline-height 3\nglyph 32 0 0 2 3 1 -2\n", spec, error)) << error;
  AssetImage sheet;
  sheet.width = 2, sheet.height = 3;
  // The red byte of each pixel holds its own index, 2 * y + x, so a scaled pixel shows which
  // source pixel it came from.
  for (uint8_t i = 0; i < 6; ++i) sheet.rgba.insert(sheet.rgba.end(), {i, 0, 0, 255});
  ASSERT_TRUE(ScaleFont(3, spec, sheet, error)) << error;
  EXPECT_EQ(spec.lineHeight, 9.0f);
  const FontGlyphSpec& g = spec.glyphs[0];
  // Width and advance go from 1 and -2 to 3 and -6: a negative advance keeps its sign.
  EXPECT_EQ((std::vector<int>{g.x0, g.y0, g.x1, g.y1, g.width, g.advance}), (std::vector<int>{0, 0, 6, 9, 3, -6}));
  ASSERT_EQ(sheet.width, 6u);
  ASSERT_EQ(sheet.height, 9u);
  std::vector<int> firstColumn, lastRow;
  // The scaled sheet is 6 pixels wide, so y * 6 is the start of a row, and times 4 gives its red
  // byte.
  for (uint32_t y = 0; y < 9; ++y) firstColumn.push_back(sheet.rgba[(y * 6) * 4]);
  for (uint32_t x = 0; x < 6; ++x) lastRow.push_back(sheet.rgba[(8 * 6 + x) * 4]);
  // Source column 0 holds 0, 2 and 4, each now three rows deep. The last row comes from source row
  // 2, which holds 4 and 5, each three pixels wide.
  EXPECT_EQ(firstColumn, (std::vector<int>{0, 0, 0, 2, 2, 2, 4, 4, 4}));
  EXPECT_EQ(lastRow, (std::vector<int>{4, 4, 4, 5, 5, 5}));

  // Sizes that no longer fit are refused, and the font is left as it was.
  const FontSpec before = spec;
  // The values just outside the accepted 1 to 16.
  for (const uint32_t factor : {0u, 17u}) EXPECT_FALSE(ScaleFont(factor, spec, sheet, error)) << factor;
  // 30000 * 3 is 90000, above 65535.
  spec.glyphs[0].x1 = 30000;
  EXPECT_FALSE(ScaleFont(3, spec, sheet, error)) << "an edge past 16 bits";
  // The edge is put back because edges are checked before advances; otherwise it would cause the
  // next refusal and hide the advance check. 12000 * 3 is 36000, above 32767.
  spec.glyphs[0].x1 = before.glyphs[0].x1;
  spec.glyphs[0].advance = 12000;
  EXPECT_FALSE(ScaleFont(3, spec, sheet, error)) << "an advance past 16 bits";
  // Both values still come from the first, successful scaling, so none of the refusals changed
  // them.
  EXPECT_EQ(spec.lineHeight, 9.0f);
  EXPECT_EQ(sheet.width, 6u);
}

// A narrower face of the same source: across and down scale apart.
TEST(ReadableSourcesTest, AFontScaledLessAcrossThanDownIsNarrower) {
  FontSpec spec;
  std::string error;
  ASSERT_TRUE(ParseFontSource("sheet s.art\nline-height 3\nglyph 32 0 0 2 3 1 2\n", spec, error)) << error;
  AssetImage sheet;
  sheet.width = 2, sheet.height = 3;
  for (uint8_t i = 0; i < 6; ++i) sheet.rgba.insert(sheet.rgba.end(), {i, 0, 0, 255});
  // The first factor is across, the second down. Line height follows down, 3 * 4 = 12, while glyph
  // width and advance follow across, 1 * 3 and 2 * 3.
  ASSERT_TRUE(ScaleFont(3, 4, spec, sheet, error)) << error;
  EXPECT_EQ(spec.lineHeight, 12.0f);
  const FontGlyphSpec& g = spec.glyphs[0];
  EXPECT_EQ((std::vector<int>{g.x0, g.y0, g.x1, g.y1, g.width, g.advance}), (std::vector<int>{0, 0, 6, 12, 3, 6}));
  ASSERT_EQ(sheet.width, 6u);
  ASSERT_EQ(sheet.height, 12u);
  std::vector<int> firstColumn, lastRow;
  for (uint32_t y = 0; y < 12; ++y) firstColumn.push_back(sheet.rgba[(y * 6) * 4]);
  // Row 11 is the last of 12, and 11 / 4 gives source row 2, with the values 4 and 5.
  for (uint32_t x = 0; x < 6; ++x) lastRow.push_back(sheet.rgba[(11 * 6 + x) * 4]);
  EXPECT_EQ(firstColumn, (std::vector<int>{0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4}));
  EXPECT_EQ(lastRow, (std::vector<int>{4, 4, 4, 5, 5, 5}));
  // A valid factor across does not excuse 17 down.
  EXPECT_FALSE(ScaleFont(3, 17, spec, sheet, error));
}

// Each edge, width and side of the sheet is checked against the factor it is
// scaled by: values that fit when scaled one way and overflow the other way
// are refused only where their own factor makes them overflow; a refused font
// is left as it was.
TEST(ReadableSourcesTest, AFontScaledApartIsCheckedAgainstEachValuesOwnFactor) {
  // The sizes are those before scaling; scales says whether ScaleFont should accept them.
  struct Case {
    const char* what;
    uint32_t across, down;
    uint16_t x1, y1;
    int16_t width, advance;
    uint32_t sheetWidth, sheetHeight;
    bool scales;
  };
  // In the first row y1 becomes 20000 * 2 = 40000, which fits, though the factor across would make
  // it 80000. The refused rows turn this round: a width of 10000 passes 32767 when multiplied by 4
  // but would fit when multiplied by 2. Swapped factors therefore fail the test in either
  // direction.
  const Case cases[] = {
      {"tall and wide values scaled the way they fit", 4, 2, 10000, 20000, 5000, 5000, 2, 2, true},
      {"a bottom edge past 16 bits down", 2, 4, 2, 20000, 1, 1, 2, 2, false},
      {"a right edge past 16 bits across", 4, 2, 20000, 2, 1, 1, 2, 2, false},
      {"a width past 16 bits across", 4, 2, 2, 2, 10000, 1, 2, 2, false},
      {"an advance past 16 bits across", 4, 2, 2, 2, 1, 10000, 2, 2, false},
      {"a sheet too tall down", 2, 4, 2, 2, 1, 1, 2, 20000, false},
      {"a sheet too wide across", 4, 2, 2, 2, 1, 1, 20000, 2, false},
  };
  for (const Case& c : cases) {
    FontSpec spec;
    spec.lineHeight = 3.0f;
    spec.glyphs = {{{32}, 0, 0, c.x1, c.y1, c.width, c.advance}};
    AssetImage sheet;
    sheet.width = c.sheetWidth, sheet.height = c.sheetHeight;
    // The checks come before any pixel is read: a refused size needs no pixels.
    if (c.scales) sheet.rgba.assign(size_t{c.sheetWidth} * c.sheetHeight * 4, 255);
    std::string error;
    EXPECT_EQ(ScaleFont(c.across, c.down, spec, sheet, error), c.scales) << c.what << ": " << error;
    const FontGlyphSpec& g = spec.glyphs[0];
    if (c.scales) {
      // The expected values have 4 across and 2 down written in, as in the one row that scales. A
      // further accepted row with other factors needs this changed to c.across and c.down.
      EXPECT_EQ((std::vector<int>{g.x1, g.y1, g.width, g.advance}),
                (std::vector<int>{c.x1 * 4, c.y1 * 2, c.width * 4, c.advance * 4}))
          << c.what;
      EXPECT_EQ(sheet.height, c.sheetHeight * 2) << c.what;
    } else {
      EXPECT_EQ((std::vector<int>{g.x1, g.y1, g.width, g.advance}), (std::vector<int>{c.x1, c.y1, c.width, c.advance}))
          << c.what;
      EXPECT_EQ(spec.lineHeight, 3.0f) << c.what;
      EXPECT_EQ(sheet.width, c.sheetWidth) << c.what;
      EXPECT_TRUE(sheet.rgba.empty()) << c.what;
    }
  }
}

// A frame line gives its place on the page, a key, then the source x, y, width and height. An
// image line has no place, only its key and source rectangle.
TEST(ReadableSourcesTest, ABundleManifestPutsFramesOnThePageAboveThem) {
  BundleSpec spec;
  std::string error;
  ASSERT_TRUE(ParseBundleManifest("page 8 4\nframe 0 0 a.png 0 0 4 4\nframe 4 0 - 1 2 3 4\npage 2 2\n"
                                  "image b.png 5 6 7 8\n",
                                  spec, error))
      << error;
  ASSERT_EQ(spec.pages.size(), 2u);
  ASSERT_EQ(spec.pages[0].frames.size(), 2u);
  EXPECT_EQ(spec.pages[0].frames[1].key, "") << "'-' is no key";
  EXPECT_EQ(spec.pages[0].frames[1].source.height, 4);
  // The second page has no frame lines after it, and the frames above it stay with the first page.
  EXPECT_TRUE(spec.pages[1].frames.empty());
  ASSERT_EQ(spec.images.size(), 1u);
  EXPECT_EQ(spec.images[0].source.x, 5);
  // In order: a frame before any page, a page without its height, a frame and an image each one
  // number short, and an unknown directive.
  for (const char* bad : {"frame 0 0 a.png 0 0 4 4\n", "page 8\n", "page 8 4\nframe 0 0 a.png 0 0 4\n",
                          "image b.png 5 6 7\n", "picture 1 1\n"}) {
    EXPECT_FALSE(ParseBundleManifest(bad, spec, error)) << bad;
  }
}

// One GLSL file serves a family of effects: each manifest's defines come
// right after the "#version" line, which GLSL wants first.
TEST(ReadableSourcesTest, AnEffectManifestsDefinesFollowTheVersionLine) {
  EffectManifest manifest;
  std::string error;
  ASSERT_TRUE(ParseEffectManifest("vertex a.vert\nfragment a.frag\ndefine LIGHT_COUNT 3\ndefine FAST 1\n", manifest,
                                  error))
      << error;
  ASSERT_EQ(manifest.defines.size(), 2u);
  struct Case {
    const char* text;
    const char* expected;
  };
  // Without a version line the defines come first. In the last case the version line has no line
  // end, so one must be added, or the first define would run on from "130".
  const Case cases[] = {
      {"#version 130\nvoid main() {}\n", "#version 130\n#define LIGHT_COUNT 3\n#define FAST 1\nvoid main() {}\n"},
      {"void main() {}\n", "#define LIGHT_COUNT 3\n#define FAST 1\nvoid main() {}\n"},
      {"#version 130", "#version 130\n#define LIGHT_COUNT 3\n#define FAST 1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithDefines(manifest, c.text), c.expected) << c.text;
  EXPECT_FALSE(ParseEffectManifest("vertex a.vert\nfragment a.frag\ndefine LIGHT_COUNT\n", manifest, error));
  // The same manifest is used again, so this also shows that parsing drops the defines read
  // earlier; the next check depends on that.
  ASSERT_TRUE(ParseEffectManifest("vertex a.vert\nfragment a.frag\n", manifest, error));
  EXPECT_EQ(WithDefines(manifest, "#version 130\n"), "#version 130\n") << "no defines, no change";
}

}  // namespace
}  // namespace Assets
