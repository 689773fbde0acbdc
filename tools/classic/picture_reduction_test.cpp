/*
 * Checks the reduction to a palette from the entry parser up to a picture file on disk. The
 * helpers build palettes and one-row images from hex literals and get their allowed entries from
 * the real parser, so a reduction test depends on ParsePaletteEntries as well. The last test also
 * runs the picture composer, on a file it writes to a temporary folder and removes at the end.
 */
#include "tools/classic/picture_reduction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace classic_builder {
namespace {

// A palette from 0xRRGGBB colours.
std::vector<uint8_t> paletteOf(const std::vector<uint32_t>& colours) {
  std::vector<uint8_t> rgb;
  for (uint32_t c : colours) {
    // The cast keeps the low eight bits, so the shifts give red, green and blue in the order
    // ReduceToPalette reads them.
    for (int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(c >> shift));
  }
  return rgb;
}

// A one-row picture from 0xRRGGBBAA colours.
Assets::AssetImage rowOf(const std::vector<uint32_t>& rgba) {
  Assets::AssetImage image;
  image.width = static_cast<uint32_t>(rgba.size());
  image.height = 1;
  for (uint32_t c : rgba) {
    for (int shift : {24, 16, 8, 0}) image.rgba.push_back(static_cast<uint8_t>(c >> shift));
  }
  return image;
}

// EXPECT_TRUE is used because the ASSERT macros can't stand in a function that returns a value. A
// bad text fails the test, which then carries on with the ranges parsed so far.
PaletteEntries entries(const std::string& text) {
  PaletteEntries out;
  std::string error;
  EXPECT_TRUE(ParsePaletteEntries(text, &out, &error)) << error;
  return out;
}

TEST(PictureReduction, EachPixelTakesTheNearestAllowedEntry) {
  // 0 black, 1 red, 2 green, 3 blue, 4 grey, 5 red again.
  const std::vector<uint8_t> palette = paletteOf({0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0x808080, 0xff0000});
  // Dark grey 303030 is 3*48*48 = 6912 from black and 3*80*80 = 19200 from the grey entry. Black
  // without entry 0 goes to grey, at 3*128*128 = 49152, because each pure colour is 255*255 =
  // 65025 away. The last case has alpha 80 hex, the lowest that counts as opaque.
  const struct {
    const char* name;
    const char* allowed;
    uint32_t pixel;
    int index;
  } cases[] = {
      {"nearly red", "0-5", 0xf01010ff, 1},
      {"nearly green", "0-5", 0x10e010ff, 2},
      {"grey", "0-5", 0x707070ff, 4},
      {"dark grey is nearer black", "0-5", 0x303030ff, 0},
      {"a tie goes to the lower entry", "0-5", 0xff0000ff, 1},
      {"black without entry 0 is grey", "1-5", 0x000000ff, 4},
      {"red without entry 1 is the second red", "2-5", 0xff0000ff, 5},
      {"a list of entries", "0,3", 0xff0000ff, 0},
      {"entries the palette lacks are no choice", "3,100-200", 0xffffffff, 3},
      {"half opaque counts as opaque", "0-5", 0x0000ff80, 3},
  };
  for (const auto& c : cases) {
    IndexedPicture out;
    std::string error;
    // ASSERT stops the test here, since pixels[0] must not be read when a failed reduction left
    // the picture empty.
    ASSERT_TRUE(ReduceToPalette(rowOf({c.pixel}), palette, entries(c.allowed), -1, "test", &out, &error))
        << c.name << ": " << error;
    EXPECT_EQ(out.pixels[0], c.index) << c.name;
  }
}

TEST(PictureReduction, LeavesOutTheTransparentIndexAndEntriesTheEngineKeeps) {
  // Entries 16 and 17: a white the engine never sets (all three components
  // 252 or more from entry 16 up) and a light grey.
  std::vector<uint32_t> colours(18, 0x000000);
  colours[1] = 0xfcfcfc;   // below 16 a white is set as given
  colours[16] = 0xffffff;
  colours[17] = 0xd0d0d0;
  const std::vector<uint8_t> palette = paletteOf(colours);
  IndexedPicture out;
  std::string error;
  // White matches entry 16 exactly, so getting 17 shows that 16 was left out before distances were
  // compared.
  ASSERT_TRUE(ReduceToPalette(rowOf({0xffffffff}), palette, entries("16-17"), -1, "test", &out, &error)) << error;
  EXPECT_EQ(out.pixels[0], 17);
  // Entry 1 is 3*3*3 = 27 away and entry 17 is 3*47*47 = 6627, so 1 wins although it is just as
  // white as an entry that is left out from 16 up.
  ASSERT_TRUE(ReduceToPalette(rowOf({0xffffffff}), palette, entries("1,16-17"), -1, "test", &out, &error)) << error;
  EXPECT_EQ(out.pixels[0], 1);
  ASSERT_TRUE(ReduceToPalette(rowOf({0xffffffff}), palette, entries("1,16-17"), 1, "test", &out, &error)) << error;
  EXPECT_EQ(out.pixels[0], 17) << "the transparent index is never an opaque pixel's";
  // With 16 as the only allowed entry no candidate remains, and the call fails before it looks at
  // a pixel.
  EXPECT_FALSE(ReduceToPalette(rowOf({0xffffffff}), palette, entries("16"), -1, "test", &out, &error));
  EXPECT_NE(error.find("none of the allowed palette entries"), std::string::npos) << error;
}

// A pixel of the entry's own colour takes the entry, unless the engine keeps
// its own colour there; then it falls back on entry 0, a far black.
TEST(PictureReduction, EntriesTheEngineKeepsStartAtSixteenWithAllThreeComponentsFrom252) {
  // The cases sit on both sides of each limit: index 15 against 16, and each component in turn at
  // fb (251) while the other two stay at fc (252).
  const struct {
    int index;
    uint32_t colour;
    bool taken;
  } cases[] = {
      {15, 0xffffff, true},  {16, 0xfcfcfc, false}, {16, 0xfbfcfc, true}, {16, 0xfcfbfc, true},
      {16, 0xfcfcfb, true},  {16, 0xffffff, false}, {255, 0xfcfcfc, false}, {255, 0xfbffff, true},
  };
  for (const auto& c : cases) {
    // The palette ends at the tested entry and is black below it, so entry 0 is the only other
    // choice.
    std::vector<uint32_t> colours(static_cast<size_t>(c.index) + 1, 0x000000);
    colours[static_cast<size_t>(c.index)] = c.colour;
    IndexedPicture out;
    std::string error;
    // The shift makes room for a full alpha: fbfcfc becomes fbfcfcff.
    ASSERT_TRUE(ReduceToPalette(rowOf({c.colour << 8 | 0xff}), paletteOf(colours),
                                entries("0," + std::to_string(c.index)), -1, "test", &out, &error))
        << error;
    EXPECT_EQ(out.pixels[0], c.taken ? c.index : 0) << c.index << " " << std::hex << c.colour;
  }
}

TEST(PictureReduction, PixelsUnderHalfOpaqueTakeTheTransparentIndexOrAreRefused) {
  const std::vector<uint8_t> palette = paletteOf({0x000000, 0xffffff});
  // 7f is 127, one below the opaque limit, so the second and third pixels take the transparent
  // index. The fourth is black but opaque and must take entry 0.
  const Assets::AssetImage row = rowOf({0xffffffff, 0xffffff7f, 0x00000000, 0x000000ff});
  IndexedPicture out;
  std::string error;
  // The transparent index 9 lies outside this two-entry palette, which is allowed because it is
  // stored without a colour lookup.
  ASSERT_TRUE(ReduceToPalette(row, palette, entries("0-1"), 9, "test", &out, &error)) << error;
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{1, 9, 9, 0}));
  EXPECT_EQ(out.transparent, 9);
  EXPECT_FALSE(ReduceToPalette(row, palette, entries("0-1"), -1, "room.picture.txt", &out, &error));
  EXPECT_NE(error.find("'room.picture.txt' is transparent at (1, 0)"), std::string::npos) << error;
}

TEST(PictureReduction, PaletteEntriesAreRangesOrSingleEntries) {
  PaletteEntries out;
  std::string error;
  ASSERT_TRUE(ParsePaletteEntries("0,200-203,7", &out, &error)) << error;
  // Ranges keep the order of the text, neither sorted nor merged, and a single entry becomes a
  // range with equal ends.
  EXPECT_EQ(out.ranges, (std::vector<std::pair<int, int>>{{0, 0}, {200, 203}, {7, 7}}));
  EXPECT_TRUE(out.Contains(201) && out.Contains(7) && !out.Contains(8) && !out.Contains(204));
  const struct {
    const char* text;
    std::vector<std::pair<int, int>> ranges;
  } edges[] = {{"0-255", {{0, 255}}}, {"255", {{255, 255}}}, {"0", {{0, 0}}}, {"255-255,0", {{255, 255}, {0, 0}}},
               {"007", {{7, 7}}}};
  for (const auto& e : edges) {
    ASSERT_TRUE(ParsePaletteEntries(e.text, &out, &error)) << e.text << ": " << error;
    EXPECT_EQ(out.ranges, e.ranges) << e.text;
  }
  // "256" and "0-256" fail by value, "1000" by length, "9-3" by order, and "", "1,,2" and "1," by
  // an empty item.
  for (const char* bad : {"", "256", "9-3", "a-b", "1-2-3", "1,,2", "-4", "3-", "1000", "0-256", "1,"}) {
    // Without this the message left by the previous text would satisfy the search below.
    error.clear();
    EXPECT_FALSE(ParsePaletteEntries(bad, &out, &error)) << "'" << bad << "'";
    EXPECT_NE(error.find("'colours' needs palette entries"), std::string::npos) << bad << ": " << error;
  }
}

// A composed picture, drawn by the picture composer and reduced by hand-checked
// entries: its top row red then blue, its bottom row left transparent.
TEST(PictureReduction, AComposedPictureIsDrawnAtItsSizeAndReduced) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "picture_reduction";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "small.picture.txt").string();
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the composer opens it. The last rect has alpha 70 hex, 112 of 255, so its two pixels are drawn
  // but still count as transparent.
  std::ofstream(path) << "canvas 8 2\nrect 0 0 3 1 f02020\nrect 3 0 5 1 2020e0\nrect 6 1 2 1 2020e070\n";
  const std::vector<uint8_t> palette = paletteOf({0x000000, 0xff0000, 0x00ff00, 0x0000ff});
  IndexedPicture out;
  std::string error;
  ASSERT_TRUE(ComposeIndexedPicture(path, 8, 2, palette, entries("0-3"), 200, &out, &error)) << error;
  ASSERT_EQ(out.width, 8);
  ASSERT_EQ(out.height, 2);
  // Row by row, red covers three pixels, blue the next five, and the whole lower row takes index
  // 200.
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{1, 1, 1, 3, 3, 3, 3, 3, 200, 200, 200, 200, 200, 200, 200, 200}));
  EXPECT_EQ(out.transparent, 200);

  // Any size up to 255 x 255 when none is asked for; another size is refused.
  ASSERT_TRUE(ComposeIndexedPicture(path, 0, 0, palette, entries("0-3"), 200, &out, &error)) << error;
  EXPECT_FALSE(ComposeIndexedPicture(path, 16, 2, palette, entries("0-3"), 200, &out, &error));
  EXPECT_NE(error.find("is 8 x 2, not 16 x 2"), std::string::npos) << error;
  EXPECT_FALSE(ComposeIndexedPicture((folder / "missing.picture.txt").string(), 8, 2, palette, entries("0-3"), 200,
                                     &out, &error));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace classic_builder
