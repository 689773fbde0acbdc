/*
 * Checks the costumes' bytes, both from the builder functions directly and through source lines
 * given to ParseClassicSource. The helpers frameAt, word and framePixels follow the offsets and
 * unpack the runs, so a test can go from an entry to its images and from a limb's table to a
 * frame's pixels. Refusals are recognised by a piece of their message. The two tests that need
 * picture files write them to a folder under the test's temporary directory and remove it at their
 * end; the others work in memory.
 */
#include "tools/classic/costume_figure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/classic/classic_source.h"

namespace classic_builder {
namespace {

TEST(CostumeFigureTest, SourceLineBuildsTheFigureOrRefusesBadFields) {
  const std::string head = "room 1 name=first disk=1\n";
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(head + "costume 2 room=1 figure=4x6 colour=9\n", "", &source, &error)) << error;
  ASSERT_EQ(source.resources.size(), 1u);
  // The parsed line and the direct call must agree on the whole data, so the layout itself is left
  // to the tests below.
  EXPECT_EQ(source.resources[0].contents, BuildFigureCostume(4, 6, 9));
  // Each line breaks one rule: a side of 0, a side past 255, a missing height, colour= without a
  // figure, a second kind of contents, and figure= on a resource that is no costume.
  const struct {
    const char* line;
    const char* message;
  } bad[] = {
      {"costume 2 room=1 figure=0x6\n", "figure= needs WxH"},
      {"costume 2 room=1 figure=256x6\n", "figure= needs WxH"},
      {"costume 2 room=1 figure=8\n", "figure= needs WxH"},
      {"costume 2 room=1 colour=3\n", "colour= belongs to figure="},
      {"costume 2 room=1 figure=4x4 hex=00\n", "no other contents"},
      {"sound 2 room=1 figure=4x4\n", "unknown field"},
  };
  for (const auto& b : bad) {
    ClassicSource refused;
    // Emptied so that a message left by an earlier case cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(ParseClassicSource(head + b.line, "", &refused, &error)) << b.line;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.line << ": " << error;
  }
}

TEST(CostumeFigureTest, LongFiguresSplitTheirPixelsIntoRunsOf255) {
  const std::vector<uint8_t> d = BuildFigureCostume(20, 20, 5);  // 400 pixels: 255 + 145
  ASSERT_GE(d.size(), 4u);
  // The single frame comes last, so the data ends with its runs. Both pieces are longer than 15
  // and take two bytes each, which makes four.
  EXPECT_EQ(d[d.size() - 4], 0x10);
  EXPECT_EQ(d[d.size() - 3], 255);
  EXPECT_EQ(d[d.size() - 2], 0x10);
  EXPECT_EQ(d[d.size() - 1], 145);
  EXPECT_EQ(d[7], 0x58);
  EXPECT_EQ(d[9], 5);
}

// The single frame's offset in a costume of BuildPictureCostume: the limb 0
// table's first entry.
uint32_t frameAt(const std::vector<uint8_t>& d) {
  // The 8 head bytes, 16 palette bytes and the command table's offset put the offset of limb 0's
  // table at byte 26; the table's first word is then the frame's offset.
  const uint32_t limb0 = d[8 + 16 + 2] | d[8 + 16 + 3] << 8;
  return d[limb0] | d[limb0 + 1] << 8;
}

TEST(CostumeFigureTest, APictureCostumeNumbersItsColoursAndLeavesItsTransparentPixelsOut) {
  // 3 x 2 room indices, 0 transparent: columns (5, 5), (0, 5), (7, 9).
  IndexedPicture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {5, 0, 7, 5, 5, 9};
  picture.transparent = 0;
  std::vector<uint8_t> d;
  std::string error;
  ASSERT_TRUE(BuildPictureCostume(picture, &d, &error)) << error;
  EXPECT_EQ(d[7], 0x58);
  // Byte 8 is the transparent colour's place and stays 0; 5, 7 and 9 are numbered as the columns
  // meet them, and the fifth byte shows that no further colour was added.
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 8, d.begin() + 13), (std::vector<uint8_t>{0, 5, 7, 9, 0}));
  const uint32_t frame = frameAt(d);
  ASSERT_EQ(d.size(), frame + 12 + 5);
  const int16_t header[6] = {3, 2, -1, -2, 0, 0};  // standing on the actor's position
  // The cast gives the sign back, as -1 is stored as 0xFFFF. The x offset is -(3 / 2), which is
  // -1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<int16_t>(d[frame + 2 * i] | d[frame + 2 * i + 1] << 8), header[i]);
  // Runs down the columns: colour 1 twice, transparent, colour 1, colour 2, colour 3.
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + frame + 12, d.end()), (std::vector<uint8_t>{0x12, 0x01, 0x11, 0x21, 0x31}));

  picture.pixels = {1, 2, 3, 4, 5, 6};
  picture.width = 6;
  picture.height = 1;
  picture.transparent = -1;
  ASSERT_TRUE(BuildPictureCostume(picture, &d, &error)) << error;
  EXPECT_EQ(d[9], 1) << "without a transparent index every index is a colour";
  picture.width = 16;
  picture.pixels.clear();
  // Indices 1 to 16 with nothing transparent need one colour more than the fifteen there are.
  for (int i = 0; i < 16; ++i) picture.pixels.push_back(static_cast<uint8_t>(i + 1));
  EXPECT_FALSE(BuildPictureCostume(picture, &d, &error));
  EXPECT_NE(error.find("at most 15 colours"), std::string::npos) << error;
}

// One colour filling the picture makes one run, cut into pieces of 255: a
// piece up to 15 fits the colour byte; from 16 the colour byte carries run 0
// and a length byte follows.
TEST(CostumeFigureTest, RunsFitTheColourByteUpToFifteenAndTakeALengthByteFromSixteen) {
  // The sizes are chosen for their areas: 256 is 255 + 1, 270 is 255 + 15, 780 is 3 x 255 + 15 and
  // 781 is 3 x 255 + 16, so the last piece falls on either side of the limit while no side passes
  // 255.
  const struct {
    int width, height;
    std::vector<uint8_t> stream;
  } cases[] = {
      {1, 1, {0x11}},
      {1, 15, {0x1F}},
      {1, 16, {0x10, 16}},
      {1, 255, {0x10, 255}},
      {2, 128, {0x10, 255, 0x11}},
      {2, 135, {0x10, 255, 0x1F}},
      {4, 195, {0x10, 255, 0x10, 255, 0x10, 255, 0x1F}},
      {11, 71, {0x10, 255, 0x10, 255, 0x10, 255, 0x10, 16}},
  };
  for (const auto& c : cases) {
    IndexedPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.pixels.assign(static_cast<size_t>(c.width) * c.height, 7);
    std::vector<uint8_t> d;
    std::string error;
    ASSERT_TRUE(BuildPictureCostume(picture, &d, &error)) << error;
    const uint32_t frame = frameAt(d);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + frame + 12, d.end()), c.stream) << c.width << " x " << c.height;
  }
  // The transparent colour's runs follow the same rule.
  IndexedPicture clear;
  // Sixteen transparent pixels, then one drawn: colour 0 with run 0 gives the byte 0x00, the
  // length 16 follows, and 0x11 is the last pixel.
  clear.width = 1;
  clear.height = 17;
  clear.transparent = 0;
  clear.pixels.assign(17, 0);
  clear.pixels[16] = 7;
  std::vector<uint8_t> d;
  std::string error;
  ASSERT_TRUE(BuildPictureCostume(clear, &d, &error)) << error;
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + frameAt(d) + 12, d.end()), (std::vector<uint8_t>{0x00, 16, 0x11}));
}

// Fifteen colours besides the transparent one fill the palette's 16 bytes; a
// sixteenth is refused.
TEST(CostumeFigureTest, APictureCostumeTakesFifteenColoursBesidesTheTransparentOne) {
  const struct {
    int colours;
    bool transparentPixel;
    bool accepted;
  } cases[] = {{15, false, true}, {15, true, true}, {16, false, false}, {16, true, false}};
  for (const auto& c : cases) {
    IndexedPicture picture;
    picture.transparent = 0;
    // Indices from 200 up differ from their costume colours 1, 2, ..., so a mix-up of the two
    // would show.
    for (int i = 0; i < c.colours; ++i) picture.pixels.push_back(static_cast<uint8_t>(200 + i));
    if (c.transparentPixel) picture.pixels.push_back(0);
    picture.width = static_cast<int>(picture.pixels.size());
    picture.height = 1;
    std::vector<uint8_t> d;
    std::string error;
    ASSERT_EQ(BuildPictureCostume(picture, &d, &error), c.accepted) << c.colours << " " << c.transparentPixel;
    if (!c.accepted) {
      EXPECT_NE(error.find("at most 15 colours"), std::string::npos) << error;
      continue;
    }
    // Only the cases of 15 colours get here, so the palette is full: byte 8 for the transparent
    // colour, then 200 to 214.
    std::vector<uint8_t> palette{0};
    for (int i = 0; i < 15; ++i) palette.push_back(static_cast<uint8_t>(200 + i));
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 8, d.begin() + 24), palette);
    std::vector<uint8_t> stream;
    for (int colour = 1; colour <= 15; ++colour) stream.push_back(static_cast<uint8_t>(colour << 4 | 1));
    if (c.transparentPixel) stream.push_back(0x01);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + frameAt(d) + 12, d.end()), stream);
  }
}

TEST(CostumeFigureTest, SourceLineBuildsAPictureCostumeFromAComposedPicture) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "costume_picture";
  std::filesystem::create_directories(folder);
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before the parser reads it. The top row is red, the lower left pixel blue.
  std::ofstream(folder / "figure.picture.txt") << "canvas 2 3\nrect 0 0 2 1 ff0000\nrect 0 2 1 1 0000ff\n";
  // Red stands at entries 1 and 4, so the result tells whether the range 2-4 was kept.
  const std::string head =
      "room 1 name=first disk=1\npalette room=1 index=0 colors=000000,ff0000,000000,0000ff,ff0000\n";
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(head + "costume 2 room=1 picture=figure.picture.txt colours=2-4\n",
                                 folder.string(), &source, &error))
      << error;
  ASSERT_EQ(source.resources.size(), 1u);
  const std::vector<uint8_t>& d = source.resources[0].contents;
  // Red takes entry 4 (entry 1 is not allowed), blue entry 3; the rest is transparent.
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 8, d.begin() + 11), (std::vector<uint8_t>{0, 4, 3}));
  const uint32_t frame = frameAt(d);
  // Column 0 is red, clear, blue; column 1 is red, clear, clear, and its two clear pixels join
  // into one run.
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + frame + 12, d.end()), (std::vector<uint8_t>{0x11, 0x01, 0x21, 0x11, 0x02}));
  for (const auto& [line, message] : std::vector<std::pair<std::string, std::string>>{
           {"costume 2 room=1 picture=figure.picture.txt figure=2x3\n", "no other contents"},
           {"costume 2 room=1 colours=2-4\n", "colours= belongs to picture="},
           {"costume 2 room=1 picture=missing.picture.txt\n", "missing.picture.txt"}}) {
    ClassicSource refused;
    error.clear();
    EXPECT_FALSE(ParseClassicSource(head + line, folder.string(), &refused, &error)) << line;
    EXPECT_NE(error.find(message), std::string::npos) << line << ": " << error;
  }
  std::filesystem::remove_all(folder);
}

uint16_t word(const std::vector<uint8_t>& d, uint32_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }

// The pixel stream after a frame's 12-byte header, as colours (16-colour runs).
std::vector<int> framePixels(const std::vector<uint8_t>& d, uint32_t frame) {
  std::vector<int> pixels;
  // The low bytes of width and height are enough, as neither passes 255. Their product says where
  // to stop, since the runs carry no end mark.
  const size_t count = static_cast<size_t>(d[frame]) * d[frame + 2];
  for (uint32_t at = frame + 12; pixels.size() < count && at < d.size(); ++at) {
    int run = d[at] & 15;
    const int colour = d[at] >> 4;
    if (run == 0) run = d[++at];
    pixels.insert(pixels.end(), static_cast<size_t>(run), colour);
  }
  return pixels;
}

// A sheet of 1 x 2 cells, two rows (limbs) of three columns (images); each
// cell's two pixels are its own. The animations choose limbs and images; each
// entry leads to the images it names, in order, looping.
TEST(CostumeFigureTest, ASheetCostumeGivesEachLimbItsRowOfCellsAndEachEntryItsLoops) {
  IndexedPicture sheet;
  sheet.width = 3;
  sheet.height = 4;
  sheet.transparent = 0;
  // Rows 0-1 limb 0, rows 2-3 limb 1; cell (column c, limb l) holds 10 x l + c + 1 over 0.
  sheet.pixels = {1, 2, 3, 0, 0, 0, 11, 12, 13, 0, 0, 0};
  // Entry 9 is 2 x 4 + 1 and entry 6 is 1 x 4 + 2. The higher entry is given first, and entry 6
  // lists limb 1 before limb 0, so neither order may matter to the result.
  const std::vector<CostumeAnimation> animations = {
      {9, {{1, {2, 0, 1}}}},           // frame 2 facing right: limb 1 walks
      {6, {{1, {0}}, {0, {2}}}},       // frame 1 facing down, limbs given out of order
  };
  std::vector<uint8_t> d;
  std::string error;
  ASSERT_TRUE(BuildSheetCostume(sheet, 1, 2, animations, &d, &error)) << error;
  EXPECT_EQ(d[6], 9) << "the highest entry";
  const uint32_t commands = word(d, 8 + 16);
  // Two steps lead to a frame: the limb's offset gives its table, and the table's word for the
  // image gives the frame.
  const auto frameOf = [&](int limb, int image) {
    const uint32_t table = word(d, 8 + 16 + 2 + 2 * limb);
    return framePixels(d, word(d, table + 2 * image));
  };
  // The table runs from 0 to the highest entry, and the eight entries not named must hold 0.
  for (int entry = 0; entry <= 9; ++entry) {
    const uint32_t at = word(d, 42 + 16 + 2 * entry);
    EXPECT_EQ(at != 0, entry == 6 || entry == 9) << "entry " << entry;
  }
  // Limb 0 is bit 0x8000 and limb 1 is 0x4000, so both together make 0xC000.
  const struct {
    int entry;
    uint16_t mask;
    std::vector<std::pair<int, std::vector<int>>> limbs;  // in limb order
  } expected[] = {{9, 0x4000, {{1, {2, 0, 1}}}}, {6, 0xC000, {{0, {2}}, {1, {0}}}}};
  for (const auto& e : expected) {
    SCOPED_TRACE("entry " + std::to_string(e.entry));
    uint32_t at = word(d, 42 + 16 + 2 * e.entry);
    EXPECT_EQ(word(d, at), e.mask);
    at += 2;
    // After the mask come three bytes a limb: where its loop starts among all the commands, then
    // the loop's length less one. Entry 9 is built first and takes commands 0-2, so entry 6's
    // loops start at 3 and 4.
    for (const auto& [limb, images] : e.limbs) {
      const uint16_t start = word(d, at);
      EXPECT_EQ(d[at + 2], images.size() - 1) << "a loop over every image, play-once clear";
      for (size_t i = 0; i < images.size(); ++i) {
        const int image = d[commands + start + i];
        EXPECT_EQ(image, images[i]);
        // The cell's pixels: its colour (numbered in stream order) over transparent.
        const std::vector<int> pixels = frameOf(limb, image);
        ASSERT_EQ(pixels.size(), 2u);
        // The palette turns the costume colour back into the sheet's index: limb 1's image 2 holds
        // the sixth colour met, and byte 14 holds 13.
        EXPECT_EQ(d[8 + pixels[0]], 10 * limb + image + 1) << "limb " << limb << " image " << image;
        EXPECT_EQ(pixels[1], 0);
      }
      at += 3;
    }
  }
  const uint32_t firstFrame = word(d, word(d, 8 + 16 + 2));
  for (int i = 0; i < 6; ++i) {
    const int16_t header[6] = {1, 2, 0, -2, 0, 0};  // each cell stands on the actor's position
    EXPECT_EQ(static_cast<int16_t>(word(d, firstFrame + 2 * i)), header[i]);
  }

  // The sheet is 3 x 4, so cells of 2 x 2 leave a column over; with cells of 1 x 2 the limbs are
  // 0-1 and the images 0-2.
  const struct {
    const char* name;
    int cellWidth, cellHeight;
    std::vector<CostumeAnimation> animations;
    const char* message;
  } bad[] = {
      {"cells that do not tile", 2, 2, {}, "do not tile"},
      {"a cell of no width", 0, 2, {}, "sides of 1-255"},
      {"an entry twice", 1, 2, {{4, {{0, {0}}}}, {4, {{1, {0}}}}}, "entry 4 is given twice"},
      {"an entry past a byte", 1, 2, {{256, {{0, {0}}}}}, "outside 0-255"},
      {"a limb without a row", 1, 2, {{4, {{2, {0}}}}}, "limb 2 has no images"},
      {"a limb twice", 1, 2, {{4, {{0, {0}}, {0, {1}}}}}, "limb 0 is given twice"},
      {"an image without a cell", 1, 2, {{4, {{1, {3}}}}}, "limb 1 has no image 3"},
      {"no images", 1, 2, {{4, {{1, {}}}}}, "needs 1-128 images"},
  };
  for (const auto& b : bad) {
    error.clear();
    EXPECT_FALSE(BuildSheetCostume(sheet, b.cellWidth, b.cellHeight, b.animations, &d, &error)) << b.name;
    EXPECT_NE(error.find(b.message), std::string::npos) << b.name << ": " << error;
  }
  IndexedPicture tall;
  tall.width = 1;
  tall.height = 17;
  tall.pixels.assign(17, 1);
  EXPECT_FALSE(BuildSheetCostume(tall, 1, 1, {}, &d, &error));
  EXPECT_NE(error.find("at most 16 rows"), std::string::npos) << error;
}

// costume-anim lines name an earlier picture costume's entries by frame and
// facing ("side" is left and right) and each limb's images.
TEST(CostumeFigureTest, CostumeAnimLinesBuildThePictureCostumeAgain) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "costume_sheet";
  std::filesystem::create_directories(folder);
  // Two cells of 2 x 3 side by side, one limb: red, then blue.
  std::ofstream(folder / "sheet.picture.txt") << "canvas 4 3\nrect 0 0 2 3 ff0000\nrect 2 0 2 3 0000ff\n";
  const std::string head =
      "room 1 name=first disk=1\npalette room=1 index=0 colors=000000,ff0000,0000ff\n"
      "costume 2 room=1 picture=sheet.picture.txt cell=2x3\n";
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(head + "costume-anim 2 frame=2 facing=side,up limb0=1,0\n", folder.string(), &source,
                                 &error))
      << error;
  // The costume-anim line adds no resource of its own; it changes the contents of costume 2.
  ASSERT_EQ(source.resources.size(), 1u);
  IndexedPicture sheet;
  sheet.width = 4;
  sheet.height = 3;
  sheet.transparent = 0;
  // The same sheet as palette indices, row by row: red is entry 1 and blue entry 2, and no pixel
  // is transparent.
  sheet.pixels = {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2};
  std::vector<uint8_t> expected;
  const std::vector<std::pair<int, std::vector<int>>> loop = {{0, {1, 0}}};
  // Frame 2 starts at entry 8: side gives 8 (left) and 9 (right), up gives 11.
  ASSERT_TRUE(BuildSheetCostume(sheet, 2, 3, {{8, loop}, {9, loop}, {11, loop}}, &expected, &error)) << error;
  EXPECT_EQ(source.resources[0].contents, expected);

  // Frame 64 would start at entry 256, one past the last. In the case of two lines both name frame
  // 2 facing up, which is entry 11.
  for (const auto& [lines, message] : std::vector<std::pair<std::string, std::string>>{
           {"costume-anim 3 frame=2 facing=up limb0=0\n", "costume 3 from picture= before it"},
           {"costume-anim 2 facing=up limb0=0\n", "needs frame=, facing= and a limb"},
           {"costume-anim 2 frame=64 facing=up limb0=0\n", "'frame' value 64 out of range"},
           {"costume-anim 2 frame=2 facing=sideways limb0=0\n", "not 'sideways'"},
           {"costume-anim 2 frame=2 facing=up limb0=0,x\n", "limb0= needs image numbers"},
           {"costume-anim 2 frame=2 facing=up limb0=2\n", "limb 0 has no image 2"},
           {"costume-anim 2 frame=2 facing=up limb0=0\ncostume-anim 2 frame=2 facing=down,up limb0=1\n",
            "entry 11 is given twice"},
           {"costume-anim 2 frame=2 facing=up arm=0\n", "unknown costume-anim field 'arm'"}}) {
    ClassicSource refused;
    error.clear();
    EXPECT_FALSE(ParseClassicSource(head + lines, folder.string(), &refused, &error)) << lines;
    EXPECT_NE(error.find(message), std::string::npos) << lines << ": " << error;
  }
  ClassicSource refused;
  EXPECT_FALSE(ParseClassicSource(head + "costume 3 room=1 figure=2x2 cell=1x1\n", folder.string(), &refused, &error));
  EXPECT_NE(error.find("cell= belongs to picture="), std::string::npos) << error;
  // The head is written out again without its own costume line, since here costume 2 itself is to
  // be refused: the width of 4 is no multiple of 3.
  EXPECT_FALSE(ParseClassicSource("room 1 name=first disk=1\npalette room=1 index=0 colors=000000,ff0000,0000ff\n"
                                  "costume 2 room=1 picture=sheet.picture.txt cell=3x3\n",
                                  folder.string(), &refused, &error));
  EXPECT_NE(error.find("do not tile"), std::string::npos) << error;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace classic_builder
