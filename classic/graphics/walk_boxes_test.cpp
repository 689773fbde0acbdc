/*
 * Checks the walk box functions inside a running engine, on a small game built from the text in
 * kRooms. Run writes the data, enters a room and executes the test body as an engine job, whose
 * EngineExit tells whether it ended in a fatal error and with which message. Tests on damaged data
 * swap a boxes resource for handmade bytes after the room is entered. The engine state is global,
 * so it is reset around each test and also between several jobs in one test.
 */
#include "classic/graphics/walk_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/box_ops.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// Room 1: box 0 (a point, never chosen), then three boxes side by side along
// y 100..140 (x 10..100, 100..200, 200..300); the middle one starts disabled.
// Room 2 has no walk boxes at all.
const char kRooms[] =
    "maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20\n"
    "maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=100\n"
    "room 1 name=first disk=1 width=320 height=144\n"
    "room 2 name=second disk=1 width=320 height=144\n"
    "charset 1 room=1 size=300\n"
    "object 50 owner=15\n"
    "room-object 50 room=1 x=40 y=160 width=8 height=8 hotspot-x=0 hotspot-y=0\n"
    "walk-box room=1 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0\n"
    "walk-box room=1 box=1 ul=10,100 ur=100,100 lr=100,140 ll=10,140 mask=2 scale=200\n"
    "walk-box room=1 box=2 ul=100,100 ur=200,100 lr=200,140 ll=100,140 flags=0x80\n"
    "walk-box room=1 box=3 ul=200,100 ur=300,100 lr=300,140 ll=200,140 scale-table=2\n";

const char kNoScripts[] = "script 1 room=1\n  end_script\nend\n";

class WalkBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  // The order matters: the data must be on disk before it is opened, and startScene must load the
  // room before body can query or replace its boxes. The default room 1 has the four boxes; room 2
  // has none.
  EngineExit Run(const std::function<void()>& body, int room = 1) {
    folder_.Write(classic_asm::BuildScriptData(kNoScripts, kRooms));
    return runEngineJob([&] {
      openBuiltData(256);
      startScene(room, 0, 0);
      body();
    });
  }
  // Replaces boxes resource `number` with the given bytes.
  static void Replace(int number, const std::vector<uint8_t>& bytes) {
    // Has to run inside a job, after startScene, or the room's own blocks would take the place of
    // these bytes.
    uint8_t* block = allocGlob(kResBoxes, number, static_cast<int32_t>(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
  }
  // Returns a copy, so a result taken before buildBoxMatrix can still be compared after the block
  // has been allocated again. The size comes from the block's own length field; a resource that is
  // absent gives an empty vector.
  static std::vector<uint8_t> Resource(int number) {
    const uint8_t* block = getGlob(kResBoxes, number);
    if (!block) return {};
    return std::vector<uint8_t>(block, block + qon::LoadBE32(block + 4));
  }
  classic_builder::ScopedDataFolder folder_;
};

// A BOXD block holding `count` copies of one box, with its length field.
std::vector<uint8_t> boxesBlock(int count, uint32_t length, const WalkBox& box) {
  // At least 10 bytes, so that the header and count can be written even when the length field says
  // 9.
  std::vector<uint8_t> bytes(std::max<uint32_t>(length, 10));
  qon::StoreLE32(bytes.data(), kTagBOXD);
  qon::StoreBE32(bytes.data() + 4, length);
  qon::StoreLE16(bytes.data() + 8, static_cast<uint16_t>(count));
  // Stops at the first box that does not fit, while the count field keeps the full number. With
  // count 3 and length 50 two boxes are written, which gives a block that promises more than it
  // holds.
  for (int i = 0; i < count && 10 + 20 * (i + 1) <= static_cast<int>(bytes.size()); ++i) {
    writeWalkBox(box, bytes.data() + 10 + 20 * i);
  }
  return bytes;
}

WalkBox square() {
  WalkBox box;
  box.ul = {0, 0};
  box.ur = {10, 0};
  box.lr = {10, 10};
  box.ll = {0, 10};
  return box;
}

TEST_F(WalkBoxesTest, QueriesReadTheRoomsBoxesAndFlagsCanChange) {
  const EngineExit exit = Run([] {
    ASSERT_EQ(getBoxCount(), 4);
    EXPECT_EQ(getBoxMask(1), 2);
    EXPECT_EQ(getBoxScale(1), 200);
    // Table 2 is stored as 0x8000 | (2 - 1).
    EXPECT_EQ(getBoxScale(3), 0x8001);
    EXPECT_EQ(getBoxFlags(2), 0x80);
    const BoxCorners corners = getBoxCorners(3);
    EXPECT_EQ(corners.ul, (BoxPoint{200, 100}));
    EXPECT_EQ(corners.lr, (BoxPoint{300, 140}));
    setBoxFlags(2, 0x1A5);  // the low byte is stored
    EXPECT_EQ(getBoxFlags(2), 0xA5);
    EXPECT_TRUE(checkXYInBoxBounds(1, 100, 120));  // on the shared edge
    EXPECT_FALSE(checkXYInBoxBounds(0, 0, 0));     // box 0 holds no point
    EXPECT_FALSE(boxesAdjacent(1, 2));             // flags 0xA5 still disable box 2
    setBoxFlags(2, 0);
    EXPECT_TRUE(boxesAdjacent(1, 2));
    // Both boxes have edges on the lines y 100 and y 140, but their x ranges 10..100 and 200..300
    // do not meet, so sharing a line is not enough.
    EXPECT_FALSE(boxesAdjacent(1, 3));
    actorRecord(3).x = 250;
    actorRecord(3).y = 120;
    EXPECT_TRUE(actorInBox(3, 3));
    EXPECT_FALSE(actorInBox(3, 1));
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(WalkBoxesTest, ABoxOutsideTheRoomsRangeIsFatal) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"flags", [] { getBoxFlags(4); }, "illegal box 4 (min 0, max 3)"},
      {"set flags", [] { setBoxFlags(-1, 0); }, "illegal box -1 (min 0, max 3)"},
      {"in bounds", [] { checkXYInBoxBounds(4, 0, 0); }, "illegal box 4 (min 0, max 3)"},
      {"adjacency", [] { boxesAdjacent(1, 9); }, "illegal box 9 (min 0, max 3)"},
  };
  for (const Case& c : cases) {
    // A fatal error ends the job, so each case needs a job of its own.
    const EngineExit exit = Run(c.call);
    EXPECT_TRUE(exit.fatal) << c.name;
    EXPECT_EQ(exit.message, std::string(kErrorPrefix) + " " + c.message) << c.name;
    resetWholeEngine();
  }
}

TEST_F(WalkBoxesTest, DamagedBoxBlocksStopTheEngineWithAMessage) {
  // Each case trips a different check. 9 bytes end before the first box offset 10; 3 boxes need 10
  // + 3 x 20 = 70 bytes, more than the 50 given; the block for 65 boxes is long enough and fails
  // on the limit of 64 alone.
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    const char* message;
  } cases[] = {
      {"no room for the count", boxesBlock(0, 9, square()), "Walk boxes of room 1 cut short (9 bytes)"},
      {"count beyond the block", boxesBlock(3, 10 + 2 * 20, square()), "Walk boxes of room 1 cut short (3 boxes, 50 bytes)"},
      {"length beyond the block", [] {
         std::vector<uint8_t> b = boxesBlock(2, 50, square());
         // The length field now claims far more than the heap block holds, so the held size
         // decides. It is reported as 56 for the 50 bytes requested, still short of the 70 that
         // three boxes need.
         qon::StoreBE32(b.data() + 4, 5000);
         b[8] = 3;
         return b;
       }(), "Walk boxes of room 1 cut short (3 boxes, 56 bytes)"},
      {"more than 64 boxes", boxesBlock(65, 10 + 65 * 20, square()), "Room 1 has 65 walk boxes, at most 64"},
  };
  for (const Case& c : cases) {
    const EngineExit exit = Run([&] {
      Replace(2, c.block);
      getBoxCount();
    });
    EXPECT_TRUE(exit.fatal) << c.name;
    EXPECT_EQ(exit.message, std::string(kErrorPrefix) + " " + c.message) << c.name;
    resetWholeEngine();
  }
}

TEST_F(WalkBoxesTest, PointsMoveIntoTheNearestUsableBox) {
  const EngineExit exit = Run([] {
    // Three cases traced: from 140,120 boxes 1 and 3 are both rejected at threshold 30; at 80 box
    // 3 gives 60 squared = 3600 and box 1 then wins with 1600. From 120,300 both lie 160 below the
    // limit of 80 and more, so only the last pass sees them: 400 + 25600 = 26000 for box 1 against
    // 32000 for box 3. From 150,600 the vertical gap of 460 saturates the distance, which is then
    // not smaller than the starting value.
    struct Case {
      int x, y;
      BoxAdjustment expected;
    } cases[] = {
        {50, 120, {50, 120, 1}},    // inside
        {100, 140, {100, 140, 1}},  // on a corner shared with the disabled box
        {140, 120, {100, 120, 1}},  // in the disabled box: 40 from box 1, 60 from box 3
        {190, 120, {200, 120, 3}},
        {50, 160, {50, 140, 1}},    // within 30
        {120, 300, {100, 140, 1}},  // beyond 80 from every box: all boxes are weighed
        {150, 600, {150, 600, 0}},  // too far for any box: the point stays, box 0
    };
    for (const Case& c : cases) {
      const BoxAdjustment got = adjustXYToBeInBox(1, c.x, c.y);
      EXPECT_EQ(got.x, c.expected.x) << c.x << "," << c.y;
      EXPECT_EQ(got.y, c.expected.y) << c.x << "," << c.y;
      EXPECT_EQ(got.box, c.expected.box) << c.x << "," << c.y;
    }
    // Actor 0 and an actor that ignores boxes keep the point.
    EXPECT_EQ(adjustXYToBeInBox(0, 140, 120).box, 0);
    actorRecord(2).ignoreBoxes = true;
    EXPECT_EQ(adjustXYToBeInBox(2, 140, 120).x, 140);
    // With no usable box at all, the point stays with box 0.
    setBoxFlags(1, 0x80);
    setBoxFlags(3, 0x80);
    // The point lies inside box 1, yet the disabled flag is tested before the inside check, so the
    // box does not count.
    const BoxAdjustment none = adjustXYToBeInBox(1, 50, 120);
    EXPECT_EQ(none.x, 50);
    EXPECT_EQ(none.y, 120);
    EXPECT_EQ(none.box, 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(WalkBoxesTest, DisabledBoxKeptForActorsServesOnlyActorsWithoutClass31) {
  const EngineExit exit = Run([] {
    // 0xA0 is 0x80 with 0x20: disabled, but kept for actors. Actor 1 can stand in it until it gets
    // class 31 below.
    setBoxFlags(2, 0xA0);
    EXPECT_EQ(adjustXYToBeInBox(1, 150, 120).box, 2);
    putClass(1, 31, true);
    // At x 140 box 1 is 40 away and box 3 is 60 away, so the result is clear. At x 150 both would
    // be 50 away and box 3, which is looked at first, would win the tie.
    const BoxAdjustment moved = adjustXYToBeInBox(1, 140, 120);
    EXPECT_EQ(moved.box, 1);
    EXPECT_EQ(moved.x, 100);
    // Still left out of the matrix.
    buildBoxMatrix();
    EXPECT_EQ(getNextBox(1, 3), 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(WalkBoxesTest, MatrixFollowsTheFlagsAndMatchesTheBuildersBlock) {
  const EngineExit exit = Run([] {
    const std::vector<uint8_t> built = Resource(1);  // the room's own matrix, copied at entry
    ASSERT_EQ(built.size(), kBoxMatrixBytes);
    EXPECT_EQ(getNextBox(1, 3), 0);  // through the disabled box: no way
    EXPECT_EQ(getNextBox(1, 1), 1);
    buildBoxMatrix();
    // Compares all 2008 bytes, so the bytes behind the final mark have to match as well as the
    // rows.
    EXPECT_EQ(Resource(1), built);
    EXPECT_FALSE(isGlobLoaded(kResBoxes, 3));  // the work areas are gone
    EXPECT_FALSE(isGlobLoaded(kResBoxes, 4));
    setBoxFlags(2, 0);
    buildBoxMatrix();
    const std::vector<uint8_t> rebuilt = Resource(1);
    ASSERT_EQ(rebuilt.size(), kBoxMatrixBytes);
    EXPECT_EQ(qon::LoadLE32(rebuilt.data()), kTagBOXM);
    // Skips the 8-byte header and takes 4 + 7 + 10 + 4 = 25 bytes: the rows of boxes 0 to 2 whole,
    // and of the row of box 3 only its mark and first triplet.
    const std::vector<uint8_t> rows(rebuilt.begin() + 8, rebuilt.begin() + 8 + 25);
    EXPECT_EQ(rows, (std::vector<uint8_t>{0xFF, 0, 0, 0,                    // box 0 reaches nothing
                                          0xFF, 1, 1, 1, 2, 3, 2,           //
                                          0xFF, 1, 1, 1, 2, 2, 2, 3, 3, 3,  //
                                          0xFF, 1, 2, 2}));
    EXPECT_EQ(getNextBox(1, 3), 2);
    EXPECT_EQ(getNextBox(3, 1), 2);
    EXPECT_EQ(getNextBox(2, 3), 3);
    // Box 0 is a lone point that touches no other box, so it appears in no run of box 1's row and
    // the answer is 0.
    EXPECT_EQ(getNextBox(1, 0), 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(WalkBoxesTest, RoomWithoutBoxesHasNoneAndNoWays) {
  const EngineExit exit = Run(
      [] {
        EXPECT_EQ(getBoxCount(), 0);
        EXPECT_EQ(getNextBox(1, 2), 0);
        const BoxAdjustment same = adjustXYToBeInBox(1, 40, 50);
        EXPECT_EQ(same.box, 0);
        EXPECT_EQ(same.x, 40);
        // With no boxes the block is still made at full size, and its rows consist of the final
        // mark alone, at +8.
        buildBoxMatrix();
        EXPECT_EQ(Resource(1).size(), kBoxMatrixBytes);
        EXPECT_EQ(getGlob(kResBoxes, 1)[8], 0xFF);
      },
      2);
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(WalkBoxesTest, MatrixOverflowAndShortMatrixAreFatal) {
  const EngineExit overflow = Run([] {
    // 26 rows of 1 + 3 x 26 = 79 bytes and the final mark make 2055 bytes, more than the 2000
    // available. With 25 boxes it would be 1901.
    Replace(2, boxesBlock(26, 10 + 26 * 20, square()));  // 26 boxes that all touch: rows too long
    buildBoxMatrix();
  });
  EXPECT_TRUE(overflow.fatal);
  EXPECT_EQ(overflow.message, std::string(kErrorPrefix) + " Box matrix overflow");
  resetWholeEngine();
  const EngineExit shortMatrix = Run([] {
    // Header, the first row's mark and one triplet, then the block ends.
    std::vector<uint8_t> matrix = {'B', 'O', 'X', 'M', 0, 0, 0, 12, 0xFF, 0, 0, 0};
    Replace(1, matrix);
    // To reach row 2 the scan passes the triplet at 9..11 and then asks for byte 12, which is the
    // first one outside the 12 bytes the length field states.
    getNextBox(2, 1);
  });
  EXPECT_TRUE(shortMatrix.fatal);
  EXPECT_EQ(shortMatrix.message, std::string(kErrorPrefix) + " Box matrix of room 1 cut short (12 bytes)");
}

TEST_F(WalkBoxesTest, PathLegStartsFromTheActorsPosition) {
  const EngineExit exit = Run([] {
    // The matrix is not rebuilt, because findPathTowards takes the current and next box from its
    // caller and does not look at the routes.
    setBoxFlags(2, 0);
    actorRecord(1).x = 50;
    actorRecord(1).y = 130;
    BoxPoint leg{};
    EXPECT_EQ(findPathTowards(1, 1, 2, 3, 250, 110, &leg), 0);  // next is not the destination
    // The shared edge is x 100 with y 100..140. The actor's y of 130 lies in that stretch, so the
    // leg keeps it.
    EXPECT_EQ(leg, (BoxPoint{100, 130}));
    // The walk is level at about y 130 and crosses x 100 well within 100..140, so no stop on the
    // edge is needed.
    EXPECT_EQ(findPathTowards(1, 1, 2, 2, 150, 130, &leg), 1);  // straight into the destination box
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(WalkBoxesTest, ObjectApproachPointLiesInTheCurrentActorsBoxes) {
  const EngineExit exit = Run([] {
    int x = 0, y = 0, direction = 0;
    writeVariable(1, 0);  // no current actor: the point as the object gives it
    ASSERT_TRUE(getObjectImagePosition(50, &x, &y, &direction));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 160);
    // With actor 1 current, the point is moved into a box: 40,160 lies 20 below box 1, and 400 is
    // within the first limit of 900, so it ends on the lower edge at 40,140.
    writeVariable(1, 1);
    ASSERT_TRUE(getObjectImagePosition(50, &x, &y, &direction));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 140);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask
