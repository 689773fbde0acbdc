// The demo art's steps with hand-computed pixels: a classic room picture read
// back through its strips and palette, smooth scaling (centres lined up, no
// dark fringe at transparent edges), the vertical tint and tiles padded for
// the DXT writer.
#include "tools/remaster/classic_art.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Pixel(const Assets::AssetImage& image, uint32_t x, uint32_t y) {
  const uint8_t* p = image.rgba.data() + (static_cast<size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

Assets::AssetImage Picture(uint32_t width, uint32_t height, std::vector<uint32_t> rgba) {
  Assets::AssetImage image;
  image.width = width;
  image.height = height;
  for (uint32_t c : rgba) {
    for (int shift : {24, 16, 8, 0}) image.rgba.push_back(static_cast<uint8_t>(c >> shift));
  }
  return image;
}

TEST(ClassicArtTest, TheRoomPictureComesBackThroughItsStripsAndPalette) {
  const fs::path folder = fs::temp_directory_path() / ("classic_art_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // 16 x 2 (two strips): colour index = column mod 4, except row 1 column 9.
  std::string pgm = "P5 16 2 255\n";
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 16; ++x) pgm += static_cast<char>(y == 1 && x == 9 ? 5 : x % 4);
  }
  std::ofstream(folder / "room.pgm", std::ios::binary) << pgm;
  const std::string source =
      "room 1 name=one disk=1 width=16 height=2\n"
      "room 2 name=two disk=1 width=16 height=2\n"
      "room 3 name=three disk=1 width=16 height=2\n"
      "palette room=1 index=0 colors=000000,ff0000,00ff00,0000ff\n"
      "palette room=3 index=0 colors=000000\n"
      "room-image 1 file=room.pgm\n"
      "room-image 3 fill=0\n";
  classic_builder::ClassicSource classic;
  std::string error;
  ASSERT_TRUE(classic_builder::ParseClassicSource(source, folder.string(), &classic, &error)) << error;
  fs::remove_all(folder);

  Assets::AssetImage room;
  ASSERT_TRUE(classic_art::RenderClassicRoom(classic, 1, &room, &error)) << error;
  ASSERT_EQ(room.width, 16u);
  ASSERT_EQ(room.height, 2u);
  EXPECT_EQ(Pixel(room, 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(room, 1, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(room, 10, 1), (std::vector<uint8_t>{0, 255, 0, 255}));  // second strip
  EXPECT_EQ(Pixel(room, 15, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(Pixel(room, 9, 1), (std::vector<uint8_t>{0, 0, 0, 255}));    // a colour the palette lacks

  struct Bad {
    int room;
    const char* message;
  } bads[] = {{2, "classic room 2 has no room-image"}, {4, "classic room 4 is not declared"}};
  for (const Bad& bad : bads) {
    EXPECT_FALSE(classic_art::RenderClassicRoom(classic, bad.room, &room, &error));
    EXPECT_EQ(error, bad.message);
  }
  EXPECT_TRUE(classic_art::RenderClassicRoom(classic, 3, &room, &error)) << error;
}

TEST(ClassicArtTest, ScalingLinesUpPixelCentresAndKeepsEdgesFreeOfDarkFringes) {
  // Black and white, twice as wide: 0, 1/4, 3/4, 1 of the way.
  const Assets::AssetImage grey = classic_art::ScaleSmoothly(Picture(2, 1, {0x000000FF, 0xFFFFFFFF}), 4, 1);
  const uint8_t expected[] = {0, 64, 191, 255};
  for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(grey, x, 0)[0], expected[x]) << x;
  // Red beside a transparent pixel stays red while its alpha falls off.
  const Assets::AssetImage edge = classic_art::ScaleSmoothly(Picture(2, 1, {0xFF0000FF, 0x00000000}), 4, 1);
  EXPECT_EQ(Pixel(edge, 2, 0), (std::vector<uint8_t>{255, 0, 0, 64}));
  EXPECT_EQ(Pixel(edge, 3, 0)[3], 0);
}

TEST(ClassicArtTest, TheTintRunsFromTopToBottomAndTilesArePaddedToBlocks) {
  Assets::AssetImage image = Picture(1, 3, {0xFFFFFFFF, 0xFFFFFF80, 0x808080FF});
  classic_art::TintVertically(&image, 0xFF0000, 0x0000FF);
  EXPECT_EQ(Pixel(image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(image, 0, 1), (std::vector<uint8_t>{128, 0, 128, 128}));  // alpha stays
  EXPECT_EQ(Pixel(image, 0, 2), (std::vector<uint8_t>{0, 0, 128, 255}));

  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 15; ++i) pixels.push_back(i << 24 | 0xFF);  // red = index in a 5 x 3 picture
  const Assets::AssetImage tile = classic_art::CutTile(Picture(5, 3, pixels), 3, 1, 2, 2);
  ASSERT_EQ(tile.width, 4u);
  ASSERT_EQ(tile.height, 4u);
  const uint8_t reds[4][4] = {{8, 9, 9, 9}, {13, 14, 14, 14}, {13, 14, 14, 14}, {13, 14, 14, 14}};
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(tile, x, y)[0], reds[y][x]) << x << "," << y;
  }
}

}  // namespace
