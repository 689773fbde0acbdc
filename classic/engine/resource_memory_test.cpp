/*
 * Exercises the resource heap through real allocations and checks which blocks purging takes and
 * in what order, what compaction preserves, how freed neighbours merge, and with which message a
 * bad request ends. The heap and the resource tables live in the global engine state, so the
 * fixture resets that state around each test. Inside an engine job start() comes first, because
 * allocGlob needs both a heap and a registered type.
 */
#include "classic/engine/resource_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/vrask_state.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;

// A heap of `kb` KB with rooms, scripts and charsets registered (10 numbers each).
class ResourceMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVraskState(); }
  void TearDown() override { resetVraskState(); }

  // Ten numbers per type means 0 to 9 are valid, which is why the tests below expect number 10 to
  // be refused. Sounds are left out; the one test that needs them registers the type itself after
  // this call.
  static void start(int kb) {
    initHeap(kb);
    registerResourceType(kResRoom, fmt::kTagROOM, 10, "room", true);
    registerResourceType(kResScript, fmt::kTagSCRP, 10, "script", true);
    registerResourceType(kResCharset, fmt::kTagCHAR, 10, "charset", true);
    registerResourceType(kResTemp, fmt::kTagNONE, 10, "temp", false);
    registerResourceType(kResArray, fmt::kTagNONE, 10, "array", false);
  }

  // Call this only after allocGlob: getGlob loads an absent directory type on demand, and these
  // tests open no data files.
  static void fill(int type, int number, uint8_t value) {
    std::memset(getGlob(type, number), value, getGlobSize(type, number));
  }

  template <typename Body>
  static void run(Body body) {
    // A fatal error ends the body early and comes back in the exit record, so the message is
    // printed to show why the rest did not run.
    const EngineExit exit = runEngineJob(body);
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
};

TEST_F(ResourceMemoryTest, PurgesOldestThenLowerTypeThenLowerNumber) {
  run([] {
    start(32);
    // Ages chosen so that the order is decided by age first, then by type,
    // then by number.
    struct Loaded {
      int type, number, age;
    };
    // Traced: charset 3 is the oldest at 9 but is passed over. At age 5, room 6 goes before the
    // scripts because type 1 is below type 2, and script 2 goes before script 4. Room 2, at age 2,
    // goes last.
    const Loaded loaded[] = {{kResScript, 4, 5}, {kResRoom, 6, 5}, {kResScript, 2, 5}, {kResCharset, 3, 9},
                             {kResRoom, 2, 2}};
    for (const Loaded& l : loaded) {
      allocGlob(l.type, l.number, 3000);
      // The age has to be set after the allocation, which gives the resource an age of its own.
      setGlobFlags(l.type, l.number, static_cast<uint8_t>(l.age));
    }
    std::vector<std::pair<int, int>> purged;
    // purgeOneGlob only says whether something went, so this finds what vanished since the last
    // call. Calling it after each purge makes the vector's order the purge order.
    auto snapshot = [&] {
      for (const Loaded& l : loaded) {
        if (!isGlobLoaded(l.type, l.number) &&
            std::find(purged.begin(), purged.end(), std::make_pair(l.type, l.number)) == purged.end()) {
          purged.emplace_back(l.type, l.number);
        }
      }
    };
    while (purgeOneGlob()) snapshot();
    // A loaded charset counts as in use: it goes only once in-use resources may.
    const std::vector<std::pair<int, int>> expected = {{kResRoom, 6}, {kResScript, 2}, {kResScript, 4}, {kResRoom, 2}};
    EXPECT_EQ(purged, expected);
    EXPECT_TRUE(isGlobLoaded(kResCharset, 3));
    vraskState().resources.inUseMayGo = true;
    EXPECT_TRUE(purgeOneGlob());
    EXPECT_FALSE(isGlobLoaded(kResCharset, 3));
  });
}

TEST_F(ResourceMemoryTest, CharsetOneIsNeverPurgedAndLocksHoldUntilTheWidening) {
  run([] {
    start(16);
    allocGlob(kResCharset, 1, 5000);
    setGlobFlags(kResCharset, 1, 100);
    allocGlob(kResScript, 3, 5000);
    setGlobFlags(kResScript, 3, 4);
    // ORed in, so that the age of 4 set above stays. The later request for 9000 bytes cannot fit
    // into 16 KB beside two blocks of 5000, but it does fit beside one.
    vraskState().resources.types[kResScript].flags[3] |= kGlobLocked;
    EXPECT_FALSE(purgeOneGlob());  // the only candidates are charset 1 and a locked script
    // A request that cannot fit otherwise takes the locked script, never the charset.
    allocGlob(kResRoom, 1, 9000);
    EXPECT_TRUE(isGlobLoaded(kResCharset, 1));
    EXPECT_FALSE(isGlobLoaded(kResScript, 3));
    EXPECT_TRUE(IsGlobLocked(kResScript, 3));  // the lock bit outlives the block
    // The widening lasts for one request only; left on, it would expose locked resources to later
    // purges.
    EXPECT_FALSE(vraskState().resources.lockedMayGo);
  });
}

TEST_F(ResourceMemoryTest, CompactionKeepsContentsAndRepointsTables) {
  run([] {
    start(16);
    // a b c d: freeing a and c leaves two holes, neither big enough alone.
    allocGlob(kResScript, 1, 3000);
    allocGlob(kResScript, 2, 3000);
    allocGlob(kResScript, 3, 3000);
    allocGlob(kResScript, 4, 3000);
    fill(kResScript, 2, 0xB2);
    fill(kResScript, 4, 0xD4);
    const uint8_t* before = getGlob(kResScript, 2);
    freeGlob(kResScript, 1);
    freeGlob(kResScript, 3);
    // The two holes and the tail.
    EXPECT_EQ(heapFreeBlockCount(), 3);
    const uint32_t freeBytes = heapTotalFree();
    // Enough free bytes in total means compaction alone can satisfy the request, so a purge here
    // would be an error.
    ASSERT_GE(freeBytes, 7000u);
    allocGlob(kResRoom, 1, 7000);
    // Nothing was purged; the survivors moved with their bytes.
    EXPECT_TRUE(isGlobLoaded(kResScript, 2));
    EXPECT_TRUE(isGlobLoaded(kResScript, 4));
    // Script 2 lay behind the hole left by script 1, so sliding down must change its address.
    EXPECT_NE(getGlob(kResScript, 2), before);
    for (auto [number, value] : {std::pair{2, 0xB2}, std::pair{4, 0xD4}}) {
      const uint8_t* bytes = getGlob(kResScript, number);
      const uint32_t size = getGlobSize(kResScript, number);
      EXPECT_EQ(std::count(bytes, bytes + size, value), static_cast<long>(size)) << number;
      // The block header travels with the data: the type sits 4 bytes before the resource and the
      // number 2 bytes before it.
      EXPECT_EQ(qon::LoadLE16(bytes - 4), kResScript);
      EXPECT_EQ(qon::LoadLE16(bytes - 2), number);
    }
  });
}

// The hooks below capture nothing, so they count through these globals, which the test sets back
// to zero itself.
int g_suspends = 0;
int g_resumes = 0;
TEST_F(ResourceMemoryTest, PlayingSoundMovesAloneWithTheSoundSystemSuspended) {
  g_suspends = 0;
  g_resumes = 0;
  run([] {
    start(16);
    registerResourceType(kResSound, fmt::kTagSOUN, 10, "sound", true);
    vraskState().queries.soundPlaying = [](int number) { return number == 2; };
    vraskState().queries.suspendSound = [] {
      // Equal counts on entry prove that the previous suspend was already resumed, so suspends
      // never nest.
      EXPECT_EQ(g_suspends, g_resumes);
      ++g_suspends;
    };
    vraskState().queries.resumeSound = [] { ++g_resumes; };
    allocGlob(kResScript, 1, 3000);
    allocGlob(kResSound, 1, 2000);
    allocGlob(kResSound, 2, 2000);
    allocGlob(kResScript, 3, 2000);
    fill(kResSound, 1, 0x51);
    fill(kResSound, 2, 0x52);
    fill(kResScript, 3, 0x33);
    freeGlob(kResScript, 1);
    // Three blocks slide down over the hole of script 1, but only sound 2 is playing, hence one
    // suspend and one resume.
    compactHeap(0);
    EXPECT_EQ(g_suspends, 1);
    EXPECT_EQ(g_resumes, 1);
    EXPECT_EQ(heapFreeBlockCount(), 1);
    for (auto [type, number, value] : {std::tuple{kResSound, 1, 0x51}, std::tuple{kResSound, 2, 0x52},
                                       std::tuple{kResScript, 3, 0x33}}) {
      const uint8_t* bytes = getGlob(type, number);
      EXPECT_EQ(std::count(bytes, bytes + getGlobSize(type, number), value),
                static_cast<long>(getGlobSize(type, number)));
    }
  });
}

TEST_F(ResourceMemoryTest, FreeingBetweenTwoFreeBlocksLeavesOneBlock) {
  run([] {
    start(16);
    for (int number = 1; number <= 4; ++number) allocGlob(kResScript, number, 1000);
    const uint32_t freeAtStart = heapTotalFree();
    freeGlob(kResScript, 1);
    freeGlob(kResScript, 3);
    EXPECT_EQ(heapFreeBlockCount(), 3);  // 1, 3 and the tail
    // Block 2 has a free neighbour on both sides and must join both: three free blocks become two.
    freeGlob(kResScript, 2);
    EXPECT_EQ(heapFreeBlockCount(), 2);  // 1-3 merged, and the tail
    freeGlob(kResScript, 4);
    EXPECT_EQ(heapFreeBlockCount(), 1);
    // The total equals the whole heap, so the block headers came back along with the data.
    EXPECT_EQ(heapTotalFree(), vraskState().heap.size);
    EXPECT_GT(heapTotalFree(), freeAtStart);
  });
}

TEST_F(ResourceMemoryTest, AgingAndReleaseAfterLoad) {
  run([] {
    start(64);
    allocGlob(kResScript, 1, 100);
    // The first aging gives 127 and the second must stay there, since one more would run into the
    // lock bit.
    setGlobFlags(kResScript, 1, 126);
    allocGlob(kResRoom, 2, 100);
    vraskState().resources.types[kResRoom].flags[2] |= kGlobLocked;
    ageGlobs();
    ageGlobs();
    EXPECT_EQ(vraskState().resources.types[kResScript].flags[1], 127);  // stops at 127
    // A fresh allocation has age 1; two agings make it 3 and leave the lock alone.
    EXPECT_EQ(vraskState().resources.types[kResRoom].flags[2], kGlobLocked | 3);
    for (int number : {1, 2, 3}) {
      allocGlob(kResTemp, number, 16);
      allocGlob(kResArray, number, 16);
    }
    releaseUnsavedGlobs();
    EXPECT_TRUE(isGlobLoaded(kResTemp, 3));    // the memory savegame survives
    EXPECT_TRUE(isGlobLoaded(kResArray, 2));   // number 2 of every such type survives
    EXPECT_FALSE(isGlobLoaded(kResArray, 1));
    EXPECT_FALSE(isGlobLoaded(kResArray, 3));
    EXPECT_FALSE(IsGlobLocked(kResRoom, 2));
    EXPECT_TRUE(isGlobLoaded(kResRoom, 2));
  });
}

TEST_F(ResourceMemoryTest, BadRequestsStopTheEngineWithTheirMessage) {
  struct Case {
    void (*body)();
    const char* message;
  };
  // Number 10 is the first one past the table, type 15 is not registered and type 19 is beyond the
  // limit. A size of 20000 passes the size check but exceeds the whole 16 KB heap, so it fails
  // later with another message.
  const Case cases[] = {
      {[] { allocGlob(kResScript, 1, 300001); }, "Invalid size allocating script 1 size 300001"},
      {[] { allocGlob(kResScript, 1, -1); }, "Invalid size allocating script 1 size -1"},
      {[] { allocGlob(kResScript, 10, 8); }, "Allocating Illegal Glob type 2 num 10"},
      {[] { allocGlob(15, 1, 8); }, "Allocating Illegal Glob type 15 num 1"},
      {[] { IsGlobLocked(19, 0); }, "IsGlobLocked Illegal Glob type 19 num 0"},
      {[] { allocGlob(kResRoom, 1, 20000); }, "unable to alloc (1,1,20000)"},
      {[] { registerResourceType(kResSound, fmt::kTagSOUN, 513, "sound", true); }, "Too many sounds (513) in directory"},
  };
  for (const Case& c : cases) {
    // The fixture resets once per test, while each case here needs an engine untouched by the
    // fatal error before it.
    resetVraskState();
    const EngineExit exit = runEngineJob([&] {
      start(16);
      c.body();
    });
    EXPECT_TRUE(exit.fatal);
    EXPECT_EQ(exit.message, std::string("[TREMK] Error: ") + c.message);
  }
}

TEST_F(ResourceMemoryTest, FreeListDamageIsReported) {
  const EngineExit exit = runEngineJob([] {
    start(16);
    // A free block keeps its size 4 bytes in. Zero is impossible there, and heapTotalFree notices
    // it while walking the list.
    qon::StoreLE32(vraskState().heap.base + 4, 0);  // the single free block's size
    heapTotalFree();
  });
  EXPECT_TRUE(exit.fatal);
  // Searching backwards from position 0 is a prefix test; whatever follows "at" is not compared.
  EXPECT_EQ(exit.message.rfind("[TREMK] Error: TFH size error of 0 at ", 0), 0u) << exit.message;
}

}  // namespace
}  // namespace vrask
