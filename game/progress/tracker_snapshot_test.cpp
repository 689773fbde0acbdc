/*
 * Fills the engine's latest snapshot by hand and reads it back through LatestTrackerSnapshot,
 * which checks how raw slots, bits and names turn into the trackers' answers. Each test starts
 * from reset snapshots and destroys them at the end, so nothing passes from one test to the next.
 */
#include "game/progress/tracker_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>

#include "classic/host/classic_frame_snapshot.h"

namespace {

using vrask::ClassicFrameSnapshot;

class TrackerSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { ClassicFrameSnapshot::Reset(); }
  void TearDown() override { ClassicFrameSnapshot::DestroyAll(); }

  static ClassicFrameSnapshot& Latest() { return ClassicFrameSnapshot::Latest(); }
  static void AddRoomObject(int16_t object, const char* name) {
    vrask::ClassicRoomObject entry;
    entry.object = object;
    std::strncpy(entry.name, name, sizeof(entry.name) - 1);
    Latest().roomObjects.PushBack(entry);
  }
};

TEST_F(TrackerSnapshotTest, WithoutSnapshotsEveryReadIsEmpty) {
  // Undoes the reset in SetUp, so the reads meet the state in which no snapshot exists.
  ClassicFrameSnapshot::DestroyAll();
  const TrackerSnapshot& s = LatestTrackerSnapshot();
  EXPECT_FALSE(s.IsReady());
  EXPECT_EQ(s.Room(), 0);
  EXPECT_FALSE(s.IsWaiting());
  EXPECT_EQ(s.Variable(1), 0);
  EXPECT_FALSE(s.BitVariable(9));
  EXPECT_EQ(s.RunningScriptCount(), 0);
  EXPECT_EQ(s.InventoryCount(), 0);
  EXPECT_FALSE(s.HasClass(5, 13));
  EXPECT_FALSE(s.IsDoor(5));
  EXPECT_EQ(s.ActorCount(), 0);
}

TEST_F(TrackerSnapshotTest, ReadsTheLatestPublishedFill) {
  ClassicFrameSnapshot& latest = Latest();
  latest.ready = 1;
  latest.presentationRoom = 29;
  latest.flags[vrask::kFlagScriptFrozen] = 1;
  latest.variables[219] = 3;
  // Bit 40 is the lowest bit of byte 5. Bit 41 is its neighbour in the same byte and must still
  // read false.
  latest.bitVariables[40 / 8] = static_cast<uint8_t>(1u << (40 % 8));
  latest.runningScripts.PushBack(112);
  // Slots 3 and 7 are filled with gaps around them; the reads below number them 0 and 1, in slot
  // order.
  latest.inventory[3] = {1, 442, 0xFFFF, 0};
  latest.inventory[7] = {1, 429, 11, 0};
  // Classes count from 1, so class 13 is stored in bit 12.
  latest.classBits[251] = 1u << (13 - 1);
  // The state sits above the low four bits of this value: 0x10 reads as state 1.
  latest.ownerState[114] = 0x10;
  vrask::ClassicActorEntry actor;
  actor.costume = 318;
  latest.actors.PushBack(actor);
  AddRoomObject(57, "DoOr");
  AddRoomObject(58, "doorway");

  const TrackerSnapshot& s = LatestTrackerSnapshot();
  EXPECT_TRUE(s.IsReady());
  EXPECT_EQ(s.Room(), 29);
  EXPECT_TRUE(s.IsWaiting());
  EXPECT_EQ(s.Variable(219), 3);
  EXPECT_TRUE(s.BitVariable(40));
  EXPECT_FALSE(s.BitVariable(41));
  EXPECT_TRUE(s.IsScriptRunning(112));
  ASSERT_EQ(s.RunningScriptCount(), 1);
  EXPECT_EQ(s.RunningScript(0), 112);
  ASSERT_EQ(s.InventoryCount(), 2) << "present slots only";
  EXPECT_EQ(s.InventoryObject(0), 442);
  EXPECT_EQ(s.InventoryDefaultVerb(0), TrackerSnapshot::kNoEntry);
  EXPECT_EQ(s.InventoryObject(1), 429);
  EXPECT_EQ(s.InventoryDefaultVerb(1), 11);
  EXPECT_TRUE(s.HasClass(251, 13));
  EXPECT_FALSE(s.HasClass(251, 12));
  EXPECT_EQ(s.ObjectState(114), 1);
  ASSERT_EQ(s.ActorCount(), 1);
  EXPECT_EQ(s.ActorCostume(0), 318);
  EXPECT_TRUE(s.IsDoor(57)) << "the name in any case";
  EXPECT_FALSE(s.IsDoor(58)) << "the whole name";
  EXPECT_FALSE(s.IsDoor(59)) << "not in the room";

  // The reference taken earlier must see this change, which shows that it reads the live snapshot
  // and not a copy.
  latest.ready = 0;
  EXPECT_FALSE(s.IsReady());
}

}  // namespace
