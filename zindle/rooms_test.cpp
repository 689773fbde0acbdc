#include "zindle/rooms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/zindle/zindle_test_data.h"
#include "zindle/camera.h"
#include "zindle/data_heap.h"
#include "zindle/objects.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;
using zindle_test::BuildGame;
using zindle_test::RunningZindle;

// Rooms 1 (320 wide), 2 (640 wide), 3, 31 and 43, each painted its own colour.
const char* kRooms = R"(objects 300
room 1 width=320
paint 1 fill=1
room 2 width=640
paint 2 fill=2
room 3 width=320
paint 3 fill=3
room 31 width=320
room 43 width=320
room-object 1 100 column=4 row=2 width=2 height=2 fill=12 walk=5,40
room-object 1 101 column=10 row=2 width=1 height=1 fill=13 parent=1 parent-state=1
)";

// Script 1 makes actor 1 the ego, then runs body. Each room entry asks for an
// autosave, whose end of the cut-scene state brings the camera to the ego in
// the next frame: bodies that move the camera yield after entering.
zindle_builder::ZindleData game(const std::string& body, const std::string& more = "") {
  return BuildGame(kRooms, std::string(zindle_test::kSaveScripts) + "script 1 file=1\n  set v25, 0\n  set v0, 1\n" + body +
                               "\n  end-script\nend\n" + more);
}

TEST(ZindleRooms, EnteringARoomRunsTheOldExitCodeThenTheNewEntryCodeThenScript5) {
  RunningZindle z(game("  enter-room 1\n  enter-room 2", R"(
exit 1
  set v130, v4          ; still the room being left
  inc v133
  end-script
end
entry 2
  set v131, v4
  set v134, v133
  end-script
end
script 5 file=1
  inc v132
  end-script
end
)"));
  EXPECT_EQ(z.Var(130), 1);
  EXPECT_EQ(z.Var(131), 2);
  EXPECT_EQ(z.Var(134), 1);  // the exit code ran first
  EXPECT_EQ(z.Var(132), 2);  // script 5 after each entry
  EXPECT_EQ(z.Var(4), 2);
  EXPECT_EQ(z.Var(36), 2);
  EXPECT_EQ(z.Var(23), 20);
  EXPECT_EQ(z.Var(24), 60);  // 80 columns - 20
}

// A room whose background runs point past its record stops on the data,
// saying which runs ("background colour runs runs past its block" said
// "runs" twice).
TEST(ZindleRooms, BackgroundRunsPastTheRoomsBlockStopNamingThem) {
  zindle_builder::ZindleData data = game("  enter-room 1");
  std::vector<uint8_t>& room = data.files[1];
  ASSERT_GT(room.size(), 12u);
  room[10] = room[11] = 0xFF;  // the colour runs' offset
  RunningZindle z(data);
  z.Frames(2);
  EXPECT_TRUE(zindle_test::AnyDebugLineHas("room 1: background colour runs run past its block"));
}

// Room 3's record (its file holds nothing else) with `runs` put at its end as
// its colour or mask runs (the u16 offset at `field`), its size grown to match
// a whole number of the heap's 8-byte units: the runs end on its block's end.
zindle_builder::ZindleData withRunsAtTheEnd(int field, const std::vector<uint8_t>& runs) {
  zindle_builder::ZindleData data = game("  enter-room 3");
  std::vector<uint8_t>& room = data.files[3];
  const uint32_t size = qon::LoadLE16(room.data());
  EXPECT_EQ(room.size(), size);
  room.resize(size + (8 - (size + runs.size()) % 8) % 8, 0);
  const uint32_t start = static_cast<uint32_t>(room.size());
  room.insert(room.end(), runs.begin(), runs.end());
  qon::StoreLE16(room.data(), static_cast<uint16_t>(room.size()));
  qon::StoreLE16(room.data() + field, static_cast<uint16_t>(start));
  return data;
}

// Runs that end on the record's last byte are whole; runs that need one byte
// more stop on the data, naming them (not read from past the record).
TEST(ZindleRooms, BackgroundRunsEndingOnTheBlocksLastByteAreWholeAndOneMoreStops) {
  namespace fmt = zindle::fmt;
  const int columns = 320 / 8;
  // Colour runs: 0x80 | n is n pixels; 0x80 alone takes its count from the next byte.
  std::vector<uint8_t> colour(columns * 8 * fmt::kRoomRows / 127, 0xFF);
  const int leftOver = columns * 8 * fmt::kRoomRows % 127;
  // Mask runs: 0x80 | n repeats the next byte n times.
  std::vector<uint8_t> mask;
  for (int i = 0; i < columns * fmt::kRoomRows / 127; ++i) mask.insert(mask.end(), {0xFF, 0x00});
  const int maskLeftOver = columns * fmt::kRoomRows % 127;
  ASSERT_GT(leftOver, 1);
  ASSERT_GT(maskLeftOver, 1);
  const struct {
    const char* name;
    int field;
    std::vector<uint8_t> tail;
    const char* stop;  // null: the room is entered
  } cases[] = {
      {"colour runs whole", fmt::kRoomColourStream, {static_cast<uint8_t>(0x80 | leftOver)}, nullptr},
      {"colour runs one byte short", fmt::kRoomColourStream,
       {static_cast<uint8_t>(0x80 | (leftOver - 1)), 0x80}, "room 3: background colour runs run past its block"},
      {"mask runs whole", fmt::kRoomMaskStream, {static_cast<uint8_t>(0x80 | maskLeftOver), 0x00}, nullptr},
      {"mask runs one byte short", fmt::kRoomMaskStream,
       {static_cast<uint8_t>(0x80 | (maskLeftOver - 1)), 0x00, 0x81}, "room 3: background mask runs run past its block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> runs = c.field == fmt::kRoomColourStream ? colour : mask;
    runs.insert(runs.end(), c.tail.begin(), c.tail.end());
    zindle_test::DebugLines().clear();
    RunningZindle z(withRunsAtTheEnd(c.field, runs));
    z.Frames(2);
    if (c.stop != nullptr) {
      EXPECT_TRUE(zindle_test::AnyDebugLineHas(c.stop));
    } else {
      EXPECT_FALSE(zindle_test::AnyDebugLineHas("run past its block"));
      EXPECT_EQ(zs().room.loaded, 3);
    }
  }
}

// A room's bytes are had up to its block's last byte, not one past it.
TEST(ZindleRooms, TheRoomsBytesReachItsLastByteAndNotOnePast) {
  const zindle_builder::ZindleData data = game("");
  for (const uint32_t past : {0u, 1u}) {
    SCOPED_TRACE(past);
    zindle_test::DebugLines().clear();
    const bool ran = zindle_test::RunOnData(data, [past] {
      zindle_test::PrepareWithoutScripts();
      zindle::ZindleEnterRoom(3);
      const uint32_t size = zindle::ZindleBlockSize(zindle::ZindleRoomBlock());
      zindle::ZindleRoomBytes(size - 4 + past, 4, "probe");
    });
    EXPECT_EQ(ran, past == 0);
    EXPECT_EQ(zindle_test::AnyDebugLineHas("room 3: probe at"), past != 0);
  }
  zindle::ZindleResetRecord();
}

// A room wider than the view can scroll over stops on the data.
TEST(ZindleRooms, ARoomOfMoreColumnsThanTheMostStops) {
  zindle_builder::ZindleData data = game("  enter-room 1");
  qon::StoreLE16(data.files[1].data() + zindle::fmt::kRoomWidth, (zindle::fmt::kMaxColumns + 1) * 8);
  zindle_test::DebugLines().clear();
  RunningZindle z(data);
  z.Frames(2);
  EXPECT_TRUE(zindle_test::AnyDebugLineHas("room 1: 161 columns, the view needs 40 to 160"));
}

TEST(ZindleRooms, TheAliasTableRedirectsARoomNumberWithBit7) {
  RunningZindle z(game("  room-alias 3, 5\n  enter-room 0x85"));
  EXPECT_EQ(z.Var(4), 0x85);
  EXPECT_EQ(z.Var(36), 3);
  EXPECT_EQ(zs().room.loaded, 3);
  EXPECT_EQ(zs().room.alias[5], 3);
}

TEST(ZindleRooms, EnteringRooms31And43AsksForNoAutosave) {
  const zindle_builder::ZindleData data = game("");
  for (const int room : {31, 43, 1}) {
    ASSERT_TRUE(zindle_test::RunOnData(data, [room] {
      zindle_test::PrepareWithoutScripts();
      zindle::ZindleEnterRoom(room);
    }));
    EXPECT_EQ(zs().host.saveRequested, room == 1 ? 1u : 0u) << room;
    EXPECT_EQ(zs().host.saveLoadSlot, 0u);
  }
  zindle::ZindleResetRecord();
}

TEST(ZindleRooms, ARoomOfFortyColumnsKeepsTheCameraAtColumn20) {
  RunningZindle z(game("  enter-room 1\n  pan-camera 35\n  set-camera 30"));
  z.Frames(5);
  EXPECT_EQ(z.Var(2), 20);
}

TEST(ZindleRooms, TheCameraPansOneColumnAFrameWithinItsLimits) {
  RunningZindle z(game("  actor-room 1, 2\n  enter-room 2\n  yield\n  camera-limits 20, 45\n  pan-camera 50"));
  ASSERT_TRUE(z.Pass(0));
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(2), 21);
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(2), 22);
  z.Frames(40);
  EXPECT_EQ(z.Var(2), 45);  // the target is held to variable 24
}

TEST(ZindleRooms, SettingTheCameraFarAwayJumpsAndClampsToTheRoom) {
  RunningZindle z(game("  actor-room 1, 2\n  enter-room 2\n  yield\n  set-camera 75"));
  ASSERT_TRUE(z.Pass(0));
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(2), 60);
  EXPECT_EQ(zs().view.first, 40);
  EXPECT_EQ(zs().view.last, 79);
}

TEST(ZindleRooms, WritingFlagsThroughTheCurrentObjectSetsObjects182And193) {
  RunningZindle z(game("  set-flag40 100\n  get-owner v140, 100"));
  EXPECT_EQ(zs().room.objectFlags[100] & 0x40, 0x40);
  EXPECT_EQ(zs().room.objectFlags[182], 0x8F);
  EXPECT_EQ(zs().room.objectFlags[193], 0x8F);
  EXPECT_EQ(z.Var(140), 0);
}

TEST(ZindleRooms, AnObjectWhoseParentIsNotInItsStateIsNeitherDrawnNorPointedAt) {
  RunningZindle z(game(R"(
  set-owner 100, 15
  set-owner 101, 15
  set-shown 101
  enter-room 1
  object-at v140, 10, 8      ; object 101's cell: its parent is not shown
  set-shown 100
  object-at v141, 10, 8)"));
  EXPECT_EQ(z.Var(140), 0);
  EXPECT_EQ(z.Var(141), 0);  // the room's copy of the flags follows the next frame
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(zindle::ZindleObjectAt(10, 8), 101);
  EXPECT_EQ(zindle::ZindleObjectAt(4, 8), 100);
  // Object 101's picture (colour 13) is on the screen once its parent shows.
  EXPECT_EQ(z.Record().screen[(16 + 16) * 320 + 80], 13);
}

TEST(ZindleRooms, FindingAnObjectLooksInTheRoomThenTheInventory) {
  RunningZindle z(game("  set-owner 100, 15\n  enter-room 1\n  pick-up 100\n  get-owner v140, 100"));
  EXPECT_EQ(z.Var(140), 1);  // the ego carries it
  EXPECT_EQ(zs().room.objectFlags[100] & 0xA0, 0xA0);
  EXPECT_EQ(zindle::ZindleFindObject(100), 0);
  EXPECT_EQ(zs().tables.inventoryObject[zs().room.foundSlot], 100);
  uint8_t name[16];
  zindle::ZindleObjectName(999, name, sizeof(name));
  EXPECT_STREQ(reinterpret_cast<const char*>(name), " ");
}

}  // namespace
