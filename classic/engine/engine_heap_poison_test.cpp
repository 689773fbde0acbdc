// In the sanitizer build the engine heap marks what no reader may touch: the
// body of every free block and an 8-byte guard after every used block. These
// tests look at the marks through the sanitizer's own query, after each heap
// operation that moves them; in other builds they are skipped. The engine's
// global tables come from the host's heap, whose region allocator marks them in
// the same way, to the byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

#if defined(ZEMBROLIA_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

namespace vrask {
namespace {

namespace fmt = vrask::format;

#if defined(ZEMBROLIA_SANITIZE)

bool poisoned(const uint8_t* at) { return __asan_address_is_poisoned(at) != 0; }

// First poisoned byte in [from, from + count), or count when none is.
uint32_t firstPoisoned(const uint8_t* from, uint32_t count) {
  const void* hit = __asan_region_is_poisoned(const_cast<uint8_t*>(from), count);
  return hit ? static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - from) : count;
}

class EngineHeapPoisonTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVraskState(); }
  void TearDown() override { resetVraskState(); }

  static void start() {
    initHeap(16);
    registerResourceType(kResScript, fmt::kTagSCRP, 10, "script", true);
    registerResourceType(kResTemp, fmt::kTagNONE, 10, "temp", false);
  }

  template <typename Body>
  static void run(Body body) {
    const EngineExit exit = runEngineJob(body);
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
};

TEST_F(EngineHeapPoisonTest, ABlockIsReadableUpToItsRoundedEndAndItsGuardIsNot) {
  run([] {
    start();
    // Request sizes against the readable bytes after the 8-byte header: the
    // request rounded up to 8.
    const struct {
      uint32_t request, readable;
    } kCases[] = {{1, 8}, {8, 8}, {13, 16}, {300, 304}};
    int number = 1;
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.request);
      uint8_t* bytes = allocGlob(kResTemp, number++, c.request);
      ASSERT_NE(bytes, nullptr);
      EXPECT_EQ(firstPoisoned(bytes - kHeapBlockHeader, kHeapBlockHeader + c.readable + 8),
                kHeapBlockHeader + c.readable);
      // The owner sees the size without the guard.
      EXPECT_EQ(heapBlockSize(bytes - kHeapBlockHeader), kHeapBlockHeader + c.readable);
    }
  });
}

TEST_F(EngineHeapPoisonTest, FreedBlocksArePoisonedButFreeHeadersStayReadable) {
  run([] {
    start();
    uint8_t* a = allocGlob(kResTemp, 1, 64);
    uint8_t* b = allocGlob(kResTemp, 2, 64);
    uint8_t* c = allocGlob(kResTemp, 3, 64);
    ASSERT_TRUE(a && b && c);
    freeGlob(kResTemp, 2);  // alone between two used blocks: a free block of its own
    EXPECT_FALSE(poisoned(b - kHeapBlockHeader));      // its free-list header
    EXPECT_TRUE(poisoned(b));                           // its body
    EXPECT_TRUE(poisoned(b + 63));
    EXPECT_EQ(firstPoisoned(a, 64), 64u);               // neighbours keep their bytes
    EXPECT_EQ(firstPoisoned(c, 64), 64u);
    freeGlob(kResTemp, 1);  // merges with b: b's old header is now free body
    EXPECT_FALSE(poisoned(a - kHeapBlockHeader));
    EXPECT_TRUE(poisoned(a));
    EXPECT_TRUE(poisoned(b - kHeapBlockHeader));
    EXPECT_EQ(firstPoisoned(c, 64), 64u);
    EXPECT_GT(heapTotalFree(), 0u);  // the heap can still walk its free list
  });
}

TEST_F(EngineHeapPoisonTest, CompactionMovesTheMarksWithTheBlocks) {
  run([] {
    start();
    allocGlob(kResTemp, 1, 200);
    uint8_t* second = allocGlob(kResTemp, 2, 40);
    ASSERT_NE(second, nullptr);
    std::memset(second, 0x5A, 40);
    const uint8_t* oldPlace = second;
    freeGlob(kResTemp, 1);
    compactHeap(0);
    uint8_t* moved = getGlob(kResTemp, 2);
    ASSERT_NE(moved, oldPlace);
    EXPECT_EQ(firstPoisoned(moved - kHeapBlockHeader, kHeapBlockHeader + 48 + 8), kHeapBlockHeader + 40u);
    EXPECT_EQ(moved[39], 0x5A);
    // Where the block was is free space now.
    EXPECT_TRUE(poisoned(oldPlace + 39));
    // The one free block after it: header readable, body not.
    const uint8_t* freeBlock = moved + 40 + 8;
    EXPECT_FALSE(poisoned(freeBlock));
    EXPECT_TRUE(poisoned(freeBlock + kHeapBlockHeader));
    EXPECT_EQ(heapFreeBlockCount(), 1);
  });
}

TEST_F(EngineHeapPoisonTest, EveryGlobalTableEndsWhereItsSizeSays) {
  uint16_t* maxs = vraskState().data.maxs;
  maxs[fmt::kMaxsVariables] = 13;    // 26 bytes
  maxs[fmt::kMaxsBitVariables] = 72;
  maxs[fmt::kMaxsRoomObjects] = 3;
  maxs[fmt::kMaxsArrays] = 7;
  maxs[fmt::kMaxsVerbs] = 5;
  maxs[fmt::kMaxsInventory] = 11;
  maxs[fmt::kMaxsGlobalObjects] = 21;
  allocEngineTables();
  const EngineTables& t = vraskState().tables;
  for (const uint8_t* table : {t.objectOwnerState, t.inventory, t.arrayOwners, t.verbs, t.roomObjects, t.variables,
                               t.bitVariables, t.newNames, t.objectClasses}) {
    const uint32_t size = RMEM_sizeof(table);
    SCOPED_TRACE(size);
    EXPECT_EQ(firstPoisoned(table - 8, 8 + size + 16), 8 + size);  // the RMEM header and the table
  }
  EXPECT_EQ(RMEM_sizeof(t.variables), 26u);
  const uint8_t* variables = t.variables;
  freeGlobalTables();
  EXPECT_TRUE(poisoned(variables));  // a freed table is gone for readers too
}

using EngineHeapPoisonDeathTest = EngineHeapPoisonTest;

TEST_F(EngineHeapPoisonDeathTest, AVariableWrittenPastTheTableIsReported) {
  vraskState().data.maxs[fmt::kMaxsVariables] = 13;
  allocEngineTables();
  uint8_t* variables = vraskState().tables.variables;
  qon::StoreLE16(variables + 24, 1);  // the last variable
  EXPECT_DEATH(qon::StoreLE16(variables + 26, 1), "use-after-poison");
  freeGlobalTables();
}

#else

TEST(EngineHeapPoisonTest, OnlyInTheSanitizerBuild) { GTEST_SKIP() << "no AddressSanitizer in this build"; }

#endif

}  // namespace
}  // namespace vrask
