/*
 * Parses small room sources and checks the walk-box blocks made from them. parse puts kHead in
 * front of the lines under test, and roomChild picks one block out of the result. A bad line or a
 * box out of order must be refused by the parser, while boxes that are valid one by one but cannot
 * be written together must get through it and be refused by BuildClassicData.
 */
#include "tools/classic/walk_box_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/graphics/walk_box_geometry.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"

namespace classic_builder {
namespace {

const char kHead[] =
    "maxs variables=100 bit-variables=64 room-objects=10 arrays=5 verbs=10 flobjects=4 inventory=10\n"
    "maxs rooms=10 scripts=10 sounds=10 charsets=4 costumes=10 objects=20\n"
    "room 1 name=a disk=1\n";

bool parse(const std::string& lines, ClassicSource* source, std::string* error) {
  return ParseClassicSource(std::string(kHead) + lines, "", source, error);
}

// The ROOM block's child with the tag, found by walking the children.
std::vector<uint8_t> roomChild(const std::vector<uint8_t>& contents, uint32_t tag) {
  // Steps by each block's length, which counts its 8 header bytes. The returned copy keeps that
  // header, and a tag that is not found gives an empty vector.
  for (size_t at = 0; at + 8 <= contents.size();) {
    const uint32_t length = qon::LoadBE32(contents.data() + at + 4);
    if (qon::LoadLE32(contents.data() + at) == tag) return {contents.begin() + at, contents.begin() + at + length};
    at += length;
  }
  return {};
}

TEST(WalkBoxChunksTest, WritesTheBoxesAndTheirMatrix) {
  ClassicSource source;
  std::string error;
  // The boxes stand side by side, meeting at x = 10 and x = 20, so the way from box 0 to box 2
  // leads through box 1.
  ASSERT_TRUE(parse("walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n"
                    "walk-box room=1 box=1 ul=10,0 ur=20,0 lr=20,10 ll=10,10 mask=3 flags=0x08 scale=128\n"
                    "walk-box room=1 box=2 ul=20,-5 ur=30,0 lr=30,10 ll=20,10 scale-table=4\n",
                    &source, &error))
      << error;
  std::vector<uint8_t> contents;
  ASSERT_TRUE(AppendWalkBoxChunks(source.rooms[0], &contents, &error)) << error;
  const std::vector<uint8_t> boxd = roomChild(contents, vrask::kTagBOXD);
  ASSERT_EQ(boxd.size(), 8u + 2u + 3u * 20u);
  EXPECT_EQ(qon::LoadLE16(boxd.data() + 8), 3);
  // Box 1 follows the block header, the count and box 0: 8 + 2 + 20 = 30.
  const std::vector<uint8_t> box1(boxd.begin() + 30, boxd.begin() + 50);
  // The corners ul, ur, lr, ll as 16-bit x,y pairs take 16 bytes; mask, flags and a 16-bit scale
  // fill the other 4.
  EXPECT_EQ(box1, (std::vector<uint8_t>{10, 0, 0, 0, 20, 0, 0, 0, 20, 0, 10, 0, 10, 0, 10, 0, 3, 0x08, 128, 0}));
  EXPECT_EQ(qon::LoadLE16(boxd.data() + 50 + 2), 0xFFFB);  // box 2's upper-left y, -5
  // A scale table is stored as its number less one with the top bit set, so 4 gives 0x8003.
  EXPECT_EQ(qon::LoadLE16(boxd.data() + 50 + 18), 0x8003);
  const std::vector<uint8_t> boxm = roomChild(contents, vrask::kTagBOXM);
  ASSERT_EQ(boxm.size(), vrask::kBoxMatrixBytes);
  // Box 2's upper edge slants, but its left edge still meets box 1's right edge.
  const std::vector<uint8_t> rows(boxm.begin() + 8, boxm.begin() + 8 + 25);
  // After a leading 0xFF, each box has a row of triples (first target, last target, next box)
  // closed by 0xFF. Box 0's row is 0,0,0 then 1,2,1: boxes 1 to 2 are reached through box 1.
  EXPECT_EQ(rows, (std::vector<uint8_t>{0xFF, 0, 0, 0, 1, 2, 1, 0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0xFF, 0, 1, 1, 2, 2,
                                        2, 0xFF}));
  EXPECT_EQ(boxm[8 + 25], 0);  // the rest of the matrix is zero, as the engine leaves it
}

TEST(WalkBoxChunksTest, RefusesBadWalkBoxes) {
  const std::string box0 = "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n";
  struct Case {
    const char* name;
    std::string lines;
    const char* error;
  } cases[] = {
      {"first box is not 0", "walk-box room=1 box=1 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n",
       "line 4: walk box 1 of room 1 must be box 0"},
      {"box out of order", box0 + "walk-box room=1 box=2 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n", "line 5: walk box 2"},
      {"65th box", "walk-box room=1 box=64 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n", "line 4: 'box' value 64 out of range 0..63"},
      {"room not declared", "walk-box room=2 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n", "before the room is declared"},
      {"missing corner", "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10\n", "needs box=<n> and its corners"},
      {"corner without y", "walk-box room=1 box=0 ul=0 ur=10,0 lr=10,10 ll=0,10\n", "'ul' needs x,y"},
      {"corner beyond 16 bits", "walk-box room=1 box=0 ul=0,40000 ur=10,0 lr=10,10 ll=0,10\n", "'ul' needs x,y"},
      {"anticlockwise", "walk-box room=1 box=0 ul=0,0 ur=0,10 lr=10,10 ll=10,0\n", "clockwise"},
      {"scale above 255", "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10 scale=256\n", "'scale' value 256"},
      {"scale table 5", "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10 scale-table=5\n", "'scale-table' value 5"},
      {"both scales", "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10 scale=3 scale-table=1\n", "one of scale"},
      {"flags above a byte", "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10 flags=256\n", "'flags' value 256"},
      {"unknown field", "walk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10 colour=1\n", "unknown walk-box field"},
  };
  for (const Case& c : cases) {
    ClassicSource source;
    std::string error;
    EXPECT_FALSE(parse(c.lines, &source, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(WalkBoxChunksTest, RefusesRoomsWhoseBoxesCannotBeWritten) {
  // 26 boxes that all touch each other make rows longer than the matrix holds.
  std::string crowded;
  for (int i = 0; i < 26; ++i) {
    crowded += "walk-box room=1 box=" + std::to_string(i) + " ul=0,0 ur=10,0 lr=10,10 ll=0,10\n";
  }
  struct Case {
    const char* name;
    std::string lines;
    const char* error;
  } cases[] = {
      {"matrix too long", crowded, "line 29: the box matrix of room 1 does not fit its 2000 bytes"},
      {"own BOXD chunk", "chunk 1 tag=BOXD hex=0000\nwalk-box room=1 box=0 ul=0,0 ur=10,0 lr=10,10 ll=0,10\n",
       "line 5: room 1 has walk-box lines and its own BOXD or BOXM chunk"},
  };
  for (const Case& c : cases) {
    ClassicSource source;
    ClassicData data;
    std::string error;
    // Parsing has to succeed, or the build below would not be what refuses the room.
    ASSERT_TRUE(parse(c.lines, &source, &error)) << c.name << ": " << error;
    EXPECT_FALSE(BuildClassicData(source, &data, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace classic_builder
