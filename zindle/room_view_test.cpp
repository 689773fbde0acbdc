#include "zindle/room_view.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"
#include "tools/zindle/zindle_test_data.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;
using zindle_test::BuildGame;
using zindle_test::RunningZindle;

constexpr int kViewTop = 16;

zindle_builder::ZindleData game(const std::string& source, const std::string& body) {
  return BuildGame(source, std::string(zindle_test::kSaveScripts) +
                               "script 1 file=1\n  set v25, 0\n  set v0, 1\n  actor-room 1, 1\n" + body +
                               "\n  end-script\nend\n");
}

uint8_t screenAt(const RunningZindle& z, int x, int y) { return z.Record().screen[y * 320 + x]; }

TEST(ZindleRoomView, TheScreenShowsTheBuiltRoomsPixels) {
  const char* source = R"(objects 10
room 1 width=320
paint 1 fill=1
paint 1 rect=0,96,320,32 colour=6
paint 1 rect=41,9,15,17 colour=9
art patch
0123456789abcdef
fedcba9876543210
.......44.......
end
paint 1 art=patch at=200,50
)";
  RunningZindle z(game(source, "  enter-room 1"));
  ASSERT_TRUE(z.Pass(0));
  auto expected = [](int x, int y) {
    if (y == 50 && x >= 200 && x < 216) return x - 200;
    if (y == 51 && x >= 200 && x < 216) return 15 - (x - 200);
    if (y == 52 && (x == 207 || x == 208)) return 4;
    if (x >= 41 && x < 56 && y >= 9 && y < 26) return 9;
    return y >= 96 ? 6 : 1;
  };
  int wrong = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 320; ++x) wrong += screenAt(z, x, kViewTop + y) != expected(x, y);
  }
  EXPECT_EQ(wrong, 0);
  for (int y : {0, 15, 144, 199}) EXPECT_EQ(screenAt(z, 100, y), 0) << y;  // blank text lines
}

// 80 columns, each 8-pixel column in colour (column % 15) + 1.
std::string stripedRoom() {
  std::string source = "objects 10\nroom 1 width=640\n";
  for (int c = 0; c < 80; ++c) {
    source += "paint 1 rect=" + std::to_string(8 * c) + ",0,8,128 colour=" + std::to_string(c % 15 + 1) + "\n";
  }
  return source;
}

TEST(ZindleRoomView, ScrollingOneColumnDecodesOneColumnAndAJumpDecodesAll) {
  // A camera set more than 20 columns away jumps there; panning moves one column a frame.
  RunningZindle z(game(stripedRoom(), "  enter-room 1\n  yield\n  yield\n  set-camera 50\n  yield\n  pan-camera 51\n  yield\n  set-camera 20"));
  ASSERT_TRUE(z.Pass(0));  // the autosave's frame
  uint32_t before = zs().view.decodedColumns;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(zs().view.centre, 50);
  EXPECT_EQ(zs().view.decodedColumns - before, 40u);
  before = zs().view.decodedColumns;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(zs().view.centre, 51);
  EXPECT_EQ(zs().view.decodedColumns - before, 1u);
  int wrong = 0;
  for (int x = 0; x < 320; ++x) wrong += screenAt(z, x, kViewTop + 64) != (31 + x / 8) % 15 + 1;
  EXPECT_EQ(wrong, 0);
  before = zs().view.decodedColumns;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(zs().view.centre, 20);
  EXPECT_EQ(zs().view.decodedColumns - before, 40u);
  wrong = 0;
  for (int x = 0; x < 320; ++x) wrong += screenAt(z, x, kViewTop + 10) != (x / 8) % 15 + 1;
  EXPECT_EQ(wrong, 0);
}

TEST(ZindleRoomView, ScrollingLeftShowsTheColumnThatComesIn) {
  RunningZindle z(game(stripedRoom(), "  enter-room 1\n  yield\n  yield\n  set-camera 45\n  yield\n  pan-camera 30"));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(2), 30);
  int wrong = 0;
  for (int x = 0; x < 320; ++x) wrong += screenAt(z, x, kViewTop + 100) != (10 + x / 8) % 15 + 1;
  EXPECT_EQ(wrong, 0);
}

TEST(ZindleRoomView, ADarkRoomShowsOnlyTheLightCircleWithRoundedCorners) {
  const char* source = R"(objects 10
room 1 width=320
paint 1 fill=1
paint 1 rect=0,96,320,32 colour=6
)";
  vrask::hostSetMousePos(160, 100);  // cursor column 20, row 54
  RunningZindle z(game(source, "  enter-room 1\n  display-flags 12\n  light-circle 4, 2"));
  ASSERT_TRUE(z.Pass(0));
  ASSERT_TRUE(z.Pass(0));
  // The circle: columns 18-21 (pixels 144-175), rows 84-99 of the room.
  EXPECT_EQ(screenAt(z, 150, kViewTop + 90), 1);
  EXPECT_EQ(screenAt(z, 160, kViewTop + 97), 6);
  EXPECT_EQ(screenAt(z, 100, kViewTop + 90), 0);
  EXPECT_EQ(screenAt(z, 200, kViewTop + 110), 0);
  EXPECT_EQ(screenAt(z, 144, kViewTop + 84), 0);  // rounded corners
  EXPECT_EQ(screenAt(z, 175, kViewTop + 99), 0);
  EXPECT_EQ(screenAt(z, 152, kViewTop + 84), 1);
  vrask::hostSetMousePos(0, 0);
}

TEST(ZindleRoomView, ACopyLeftRunInARoomColumnsFirstPixelColumnReadsColour0) {
  // A room filled with colour 5, then its colour runs replaced by hand: column
  // 0 in colour 5, then a copy-left run over the first pixel column of column 1.
  zindle_builder::ZindleData data = game("objects 10\nroom 1 width=320\npaint 1 fill=5\n", "  enter-room 1");
  std::vector<uint8_t>& file = data.files[1];
  const uint16_t roomSize = qon::LoadLE16(file.data());
  std::vector<uint8_t> runs;
  for (int i = 0; i < 4; ++i) runs.insert(runs.end(), {0x05, 255});
  runs.insert(runs.end(), {0x05, 4});        // 1024 pixels: column 0
  runs.insert(runs.end(), {0xFF, 0x81});     // 128 copied pixels
  for (int left = 320 * 128 - 1024 - 128; left > 0; left -= 255) runs.insert(runs.end(), {0x05, static_cast<uint8_t>(left < 255 ? left : 255)});
  // The new runs go after the room's record; the scripts behind it move to file 2.
  std::vector<uint8_t> room(file.begin(), file.begin() + roomSize);
  const uint16_t newStream = static_cast<uint16_t>(room.size());
  room.insert(room.end(), runs.begin(), runs.end());
  qon::StoreLE16(room.data() + 10, newStream);
  qon::StoreLE16(room.data(), static_cast<uint16_t>(room.size()));
  std::vector<uint8_t> rest(file.begin() + roomSize, file.end());
  file = room;
  data.files[2] = rest;  // the scripts, now at the start of file 2
  std::vector<uint8_t>& index = data.files[0];
  // Script entries: every script of file 1 now lies in file 2, shifted back by the room's old size.
  size_t scriptTable = 4 + qon::LoadLE16(&index[2]);  // past the object flags
  scriptTable += 1 + 3 * index[scriptTable];           // the rooms
  scriptTable += 1 + 3 * index[scriptTable];           // the costumes
  const int scripts = index[scriptTable];
  for (int s = 0; s < scripts; ++s) {
    if (index[scriptTable + 1 + s] != 1) continue;
    index[scriptTable + 1 + s] = 2;
    uint8_t* offset = &index[scriptTable + 1 + scripts + 2 * s];
    qon::StoreLE16(offset, static_cast<uint16_t>(qon::LoadLE16(offset) - roomSize));
  }
  RunningZindle z(data);
  const bool ran = z.Pass(0);
  for (const std::string& line : zindle_test::DebugLines()) ADD_FAILURE() << line;
  ASSERT_TRUE(ran);
  for (int y = 0; y < 128; y += 9) {
    EXPECT_EQ(screenAt(z, 7, kViewTop + y), 5) << y;
    EXPECT_EQ(screenAt(z, 8, kViewTop + y), 0) << y;   // copied from nothing: colour 0
    EXPECT_EQ(screenAt(z, 9, kViewTop + y), 5) << y;
  }
}

}  // namespace
