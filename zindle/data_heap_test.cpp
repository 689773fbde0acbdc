/*
 * Exercises the data heap on its own, with blocks made by hand instead of loaded from files. Each
 * test sets up a heap of a chosen size, takes and frees blocks, and checks offsets, free totals
 * and the resource tables. Blocks that are to survive compaction or be purged must carry a type
 * and number and be entered in a table, since the heap finds them that way. The last test enters
 * real rooms to see how their ages steer the purge.
 */
#include "zindle/data_heap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tools/zindle/zindle_test_data.h"
#include "zindle/fatal_error.h"
#include "zindle/rooms.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;

// A fresh record with a heap of `size` bytes and nothing loaded.
class DataHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    zindle::ZindleResetRecord();
    zindle_test::DebugLines().clear();
    zindle::ZindleCreateState().host.debugLine = &zindle_test::KeepDebugLine;
  }
  void TearDown() override {
    zs().host.debugLine = nullptr;
    zindle::ZindleResetRecord();
  }
  // A block of this type and number, filled with `fill`, entered in its table.
  static uint32_t Make(uint32_t* entry, uint8_t type, uint8_t number, uint32_t size, uint8_t fill) {
    // This may purge or raise a fatal error, so Make belongs inside Run.
    const uint32_t block = zindle::ZindleAllocOrPurge(size);
    uint8_t* b = zindle::ZindleBlock(block);
    // Fills up to the rounded size, not the requested one: a request for 90 bytes gets a 96-byte
    // block with 92 bytes of fill. The last byte of the block can then be checked after a move.
    std::memset(b + 4, fill, zindle::ZindleBlockSize(block) - 4);
    // Compaction looks up the table entry to re-point from these two bytes alone.
    b[2] = type;
    b[3] = number;
    *entry = block;
    return block;
  }
  static bool Run(const std::function<void()>& fn) { return zindle::ZindleRunGuarded(fn); }
};

TEST_F(DataHeap, AOneByteRequestTakesEightBytes) {
  zindle::ZindleHeapInit(1024);
  const uint32_t block = zindle::ZindleAlloc(1);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(zindle::ZindleBlockSize(block), 8u);
  // Of 1024 bytes, 8 are taken and 1016 stay free.
  EXPECT_EQ(zindle::ZindleFreeBytes(), 1016u);
  EXPECT_EQ(zindle::ZindleBlockSize(zindle::ZindleAlloc(9)), 16u);
}

// A rest of 8 bytes or more stays a free block of its own; less goes with
// the block taken.
TEST_F(DataHeap, ARestOfEightBytesStaysFree) {
  struct Case {
    uint32_t request, blockSize, freeBytes;
    int freeBlocks;
  };
  // In a heap of 64, a request for 49 rounds up to 56 and leaves 8 bytes, enough for a free
  // block's link and size. A request for 57 rounds up to 64 and leaves nothing.
  const Case cases[] = {{56, 56, 8, 1}, {49, 56, 8, 1}, {48, 48, 16, 1}, {57, 64, 0, 0}, {64, 64, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    // Replaces the memory of the case before, so every case starts from one free block.
    zindle::ZindleHeapInit(64);
    const uint32_t block = zindle::ZindleAlloc(c.request);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(zindle::ZindleBlockSize(block), c.blockSize);
    EXPECT_EQ(zindle::ZindleFreeBytes(), c.freeBytes);
    EXPECT_EQ(zindle::ZindleFreeBlockCount(), c.freeBlocks);
    if (c.freeBytes == 8) {
      EXPECT_NE(zindle::ZindleAlloc(1), 0u) << "the 8 bytes left serve a request";
    }
  }
}

TEST_F(DataHeap, ARequestTooLargeForABlockSizeFails) {
  zindle::ZindleHeapInit(0);
  // 65529 rounds up to 65536, which a 16-bit size cannot hold. The heap has 1 MB free, so the
  // refusal is not for lack of space.
  EXPECT_EQ(zindle::ZindleAlloc(65529), 0u);
  EXPECT_NE(zindle::ZindleAlloc(65528), 0u);
}

TEST_F(DataHeap, FreeingTheBlockBetweenTwoFreeBlocksLeavesOneFreeBlock) {
  zindle::ZindleHeapInit(64);
  // The four blocks lie at offsets 8, 24, 40 and 56 and fill the heap exactly.
  const uint32_t a = zindle::ZindleAlloc(16), b = zindle::ZindleAlloc(16), c = zindle::ZindleAlloc(16),
                 d = zindle::ZindleAlloc(16);
  ASSERT_NE(d, 0u);
  EXPECT_EQ(zindle::ZindleFreeBlockCount(), 0);
  zindle::ZindleFree(a);
  zindle::ZindleFree(c);
  EXPECT_EQ(zindle::ZindleFreeBlockCount(), 2);
  // Freeing b joins it first to c behind it and then to a before it, giving one block of 48 bytes
  // at offset 8. Freeing d later extends that to all 64.
  zindle::ZindleFree(b);
  EXPECT_EQ(zindle::ZindleFreeBlockCount(), 1);
  EXPECT_EQ(zindle::ZindleFreeBytes(), 48u);
  zindle::ZindleFree(d);
  EXPECT_EQ(zindle::ZindleFreeBlockCount(), 1);
  EXPECT_EQ(zindle::ZindleAlloc(64), a);
}

TEST_F(DataHeap, CompactionKeepsEveryTablePointingAtItsBlock) {
  zindle::ZindleHeapInit(0);
  zindle::ResourceTables& t = zs().tables;
  // The gaps are held in locals and freed before compaction, so no table entry depends on them.
  uint32_t gapA = 0, gapB = 0, gapC = 0;
  ASSERT_TRUE(Run([&] {
    Make(&gapA, zindle::kStringBlock, 3, 100, 0);
    Make(&t.rooms[4], zindle::kRoomBlock, 5, 300, 0x35);
    Make(&gapB, zindle::kStringBlock, 4, 200, 0);
    Make(&t.strings[zindle::kViewBufferEntry], zindle::kStringBlock, zindle::kViewBufferEntry, zindle::kViewBufferSize, 0x52);
    Make(&gapC, zindle::kStringBlock, 5, 64, 0);
    Make(&t.inventory[7], zindle::kInventoryBlock, 7, 40, 0x17);
    Make(&t.scripts[9], zindle::kScriptBlock, 9, 90, 0x59);
    Make(&t.costumes[2], zindle::kCostumeBlock, 2, 70, 0x22);
    Make(&t.sounds[6], zindle::kSoundBlock, 6, 30, 0x66);
  }));
  const uint32_t roomBefore = t.rooms[4];
  zindle::ZindleFree(gapA);
  zindle::ZindleFree(gapB);
  zindle::ZindleFree(gapC);
  // Size 0 compacts to the end. With three gaps and the free tail there are three moves, each
  // sliding the blocks between the first two free ones down and carrying the joined free space up.
  ASSERT_TRUE(Run([] { zindle::ZindleCompact(0); }));
  EXPECT_EQ(zindle::ZindleFreeBlockCount(), 1);
  EXPECT_LT(t.rooms[4], roomBefore);
  struct Expect {
    uint32_t block;
    uint8_t type, number, fill;
  };
  // The offsets are read from the tables after the move, since those returned by Make are out of
  // date by then. First and last data bytes together show that a block moved whole.
  for (const Expect& e : {Expect{t.rooms[4], 3, 5, 0x35}, Expect{t.strings[52], 4, 52, 0x52}, Expect{t.inventory[7], 1, 7, 0x17},
                          Expect{t.scripts[9], 5, 9, 0x59}, Expect{t.costumes[2], 2, 2, 0x22}, Expect{t.sounds[6], 6, 6, 0x66}}) {
    const uint8_t* b = zindle::ZindleBlock(e.block);
    EXPECT_EQ(b[2], e.type);
    EXPECT_EQ(b[3], e.number);
    EXPECT_EQ(b[4], e.fill);
    EXPECT_EQ(b[zindle::ZindleBlockSize(e.block) - 1], e.fill);
  }
  EXPECT_FALSE(zindle_test::AnyDebugLineHas("Bad alloc type"));
}

TEST_F(DataHeap, CompactionReportsABlockOfNoKnownType) {
  zindle::ZindleHeapInit(1024);
  uint32_t gap = 0, odd = 0, keep = 0;
  ASSERT_TRUE(Run([&] {
    Make(&gap, zindle::kStringBlock, 3, 64, 0);
    // Type 9 belongs to no table. The walk reports it and steps on by the block's size to the next
    // one.
    Make(&odd, 9, 1, 64, 0);
    Make(&keep, zindle::kStringBlock, 4, 64, 0);
  }));
  zindle::ZindleFree(gap);
  ASSERT_TRUE(Run([] { zindle::ZindleCompact(0); }));
  EXPECT_TRUE(zindle_test::AnyDebugLineHas("!!! Bad alloc type 9 in fixPointers"));
}

TEST_F(DataHeap, AnAllocationThatNothingCanMakeRoomForIsFatalError15) {
  zindle::ZindleHeapInit(1024);
  // Even an empty heap of 1024 bytes cannot hold 2000, and with nothing loaded the first purge
  // round frees nothing, which ends the retry loop.
  EXPECT_FALSE(Run([] { zindle::ZindleAllocOrPurge(2000); }));
  EXPECT_EQ(zs().host.lastError, zindle::kErrorHeapFull);
}

TEST_F(DataHeap, PurgingFreesUnusedResourcesToMakeRoom) {
  zindle::ZindleHeapInit(1024);
  zindle::ResourceTables& t = zs().tables;
  ASSERT_TRUE(Run([&] {
    // The script takes 904 bytes and leaves 120, too few for the 504 that the next request rounds
    // up to. The first attempt fails, a purge round frees the script, and the second attempt
    // succeeds.
    Make(&t.scripts[3], zindle::kScriptBlock, 3, 900, 0);  // unused: purged
    const uint32_t block = zindle::ZindleAllocOrPurge(500);
    EXPECT_NE(block, 0u);
  }));
  EXPECT_EQ(t.scripts[3], 0u);
}

TEST_F(DataHeap, ThePurgeRotationCarriesOnAcrossCalls) {
  zindle::ZindleHeapInit(0);
  zindle::ResourceTables& t = zs().tables;
  ASSERT_TRUE(Run([&] {
    Make(&t.rooms[0], zindle::kRoomBlock, 1, 64, 0);
    Make(&t.rooms[1], zindle::kRoomBlock, 2, 64, 0);
    Make(&t.costumes[4], zindle::kCostumeBlock, 4, 64, 0);
    Make(&t.sounds[5], zindle::kSoundBlock, 5, 64, 0);
    Make(&t.scripts[6], zindle::kScriptBlock, 6, 64, 0);
  }));
  // Ages from 1 to 126 can be purged and the highest goes first, so room 1 leaves before room 2.
  t.roomAge[1] = 3;
  t.roomAge[2] = 2;
  EXPECT_TRUE(zindle::ZindlePurgeOne());  // rooms: the oldest
  EXPECT_EQ(t.rooms[0], 0u);
  EXPECT_NE(t.rooms[1], 0u);
  EXPECT_TRUE(zindle::ZindlePurgeOne());  // costumes next, though a room is left
  EXPECT_EQ(t.costumes[4], 0u);
  EXPECT_NE(t.rooms[1], 0u);
  // Sounds and then scripts, which brings the rotating start back to rooms.
  EXPECT_TRUE(zindle::ZindlePurgeOne());
  EXPECT_EQ(t.sounds[5], 0u);
  EXPECT_TRUE(zindle::ZindlePurgeOne());
  EXPECT_EQ(t.scripts[6], 0u);
  EXPECT_TRUE(zindle::ZindlePurgeOne());  // round again: the last room
  EXPECT_EQ(t.rooms[1], 0u);
  EXPECT_FALSE(zindle::ZindlePurgeOne());
}

TEST_F(DataHeap, LockedUsedAndTheEgosResourcesAreNotPurged) {
  zindle::ZindleHeapInit(0);
  zindle::ResourceTables& t = zs().tables;
  ASSERT_TRUE(Run([&] {
    Make(&t.rooms[0], zindle::kRoomBlock, 1, 64, 0);
    Make(&t.costumes[3], zindle::kCostumeBlock, 3, 64, 0);
    Make(&t.scripts[8], zindle::kScriptBlock, 8, 64, 0);
    Make(&t.sounds[9], zindle::kSoundBlock, 9, 64, 0);
  }));
  // 0x82 is 130, above the highest age that can be purged.
  t.roomAge[1] = 0x82;       // locked
  zs().actors[1].costume = 3;
  // The costume's use byte is still 0, so only the check on the ego's costume keeps it loaded.
  zs().scripts.vars[0] = 1;  // the ego wears costume 3
  t.scriptUse[8] = 1;        // a running script
  t.soundUse[9] = 0x80;      // locked
  // One round tries all four classes, so a single call shows that none of them gives anything up.
  EXPECT_FALSE(zindle::ZindlePurgeOne());
}

TEST_F(DataHeap, FreeAllMakesEverythingPurgeableAndKeepsTheViewBuffer) {
  zindle::ZindleHeapInit(0);
  zindle::ResourceTables& t = zs().tables;
  ASSERT_TRUE(Run([&] {
    Make(&t.strings[2], zindle::kStringBlock, 2, 64, 0);
    Make(&t.strings[52], zindle::kStringBlock, 52, 64, 0);
    Make(&t.inventory[4], zindle::kInventoryBlock, 4, 64, 0);
  }));
  t.inventoryObject[4] = 120;
  // Age 0 would keep a room from being purged; the call must raise it to 1.
  t.roomAge[3] = 0;
  t.scriptUse[5] = 0x83;
  zindle::ZindleFreeAll();
  EXPECT_EQ(t.strings[2], 0u);
  EXPECT_NE(t.strings[52], 0u);
  EXPECT_EQ(t.inventory[4], 0u);
  EXPECT_EQ(t.inventoryObject[4], 0);
  EXPECT_EQ(t.roomAge[3], 1);
  EXPECT_EQ(t.scriptUse[5], 0);
}

// Three rooms, entered in turn.
TEST(ZindleRoomAges, TheRoomLeftIsOneAndOnlyTheOthersAgeAndThePurgeTakesTheOldest) {
  std::string source = "objects 10\n";
  for (int r = 1; r <= 3; ++r) source += "room " + std::to_string(r) + " width=320\npaint " + std::to_string(r) + " fill=" + std::to_string(r) + "\n";
  const zindle_builder::ZindleData data = zindle_test::BuildGame(source, "");
  zindle::ZindleResetRecord();
  ASSERT_TRUE(zindle_test::RunOnData(data, [] {
    zindle_test::PrepareWithoutScripts();
    zindle::ZindleEnterRoom(1);
    zindle::ZindleEnterRoom(2);
    zindle::ZindleEnterRoom(3);
  }));
  zindle::ResourceTables& t = zs().tables;
  EXPECT_EQ(t.roomAge[1], 2);
  EXPECT_EQ(t.roomAge[2], 1);
  EXPECT_EQ(t.roomAge[3], 0);
  // Starts the next round at rooms, wherever earlier rounds left the rotation.
  zs().heap.purgeClass = 0;
  // Room 1 has age 2 and beats room 2 with age 1. Room 3, the current one, has age 0 and is passed
  // over.
  EXPECT_TRUE(zindle::ZindlePurgeOne());
  EXPECT_EQ(t.rooms[0], 0u);
  EXPECT_NE(t.rooms[1], 0u);
  EXPECT_NE(t.rooms[2], 0u);
  zindle::ZindleResetRecord();
}

}  // namespace
