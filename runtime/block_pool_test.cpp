/*
 * Checks the pool's chunk sizes, block reuse, spacing and failure handling against a private heap
 * whose free space is recorded before each test. The public counts and the chunk list show what
 * the pool did, and comparing the heap's free space with the recorded figure shows whether chunk
 * headers and block storage both went back. Pools are local to the tests, so they are destroyed
 * before the fixture's heap.
 */
#include "runtime/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "runtime/heap.h"
#include "runtime/memory_manager.h"

namespace qon {
namespace {

class BlockPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(heap_.Initialize("Pool", 1024 * 1024, 0, &MemoryManager::GetSystemHeap()));
    freeAtStart_ = heap_.GetTotalFree();
  }
  Heap heap_;
  uint32_t freeAtStart_ = 0;
};

TEST_F(BlockPoolTest, ReservesChunksOfAtMost255Blocks) {
  BlockPool pool;
  ASSERT_TRUE(pool.Initialize(&heap_, 300, 24, 8));
  EXPECT_EQ(pool.GetCapacity(), 300u);
  EXPECT_EQ(pool.GetChunkCount(), 2u);
  EXPECT_EQ(pool.GetFirstChunk()->blockCount, 255u);
  EXPECT_EQ(pool.GetFirstChunk()->next->blockCount, 45u);

  std::set<void*> blocks;
  for (int i = 0; i < 300; ++i) {
    void* p = pool.Allocate();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    // Fills the whole block, including the byte that held its free-list link. The later
    // allocations succeed only if no write reaches a neighbour's link.
    std::memset(p, 0xEE, 24);
    blocks.insert(p);
  }
  EXPECT_EQ(blocks.size(), 300u);
  EXPECT_EQ(pool.GetLiveCount(), 300u);
  const BlockPool::Chunk* oldFirst = pool.GetFirstChunk();

  // The 301st block comes from a new chunk of 255 at the front of the list.
  void* extra = pool.Allocate();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(pool.GetChunkCount(), 3u);
  // 300 reserved plus the 255 of the added chunk.
  EXPECT_EQ(pool.GetCapacity(), 555u);
  EXPECT_EQ(pool.GetFirstChunk()->blockCount, 255u);
  EXPECT_EQ(pool.GetFirstChunk()->next, oldFirst);
  EXPECT_EQ(blocks.count(extra), 0u);
}

TEST_F(BlockPoolTest, FreedBlocksAreReusedAndEmptyChunksStayUntilReset) {
  BlockPool pool;
  // Ten blocks fit one chunk exactly, so the ten allocations below leave it full.
  ASSERT_TRUE(pool.Initialize(&heap_, 10, 16, 16));
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(pool.Allocate());
  // Free out of order, including from a full chunk, then take them all back.
  for (int i : {3, 9, 0, 5}) pool.Free(blocks[i]);
  EXPECT_EQ(pool.GetLiveCount(), 6u);
  std::set<void*> again;
  for (int i = 0; i < 4; ++i) again.insert(pool.Allocate());
  // Blocks come back last freed first; the set compares only which ones were returned, not their
  // order.
  EXPECT_EQ(again, (std::set<void*>{blocks[3], blocks[9], blocks[0], blocks[5]}));
  EXPECT_EQ(pool.GetChunkCount(), 1u);

  for (void* p : blocks) pool.Free(p);
  EXPECT_EQ(pool.GetLiveCount(), 0u);
  EXPECT_EQ(pool.GetChunkCount(), 1u);  // an empty chunk is kept
  EXPECT_LT(heap_.GetTotalFree(), freeAtStart_);
  pool.Reset();
  EXPECT_TRUE(pool.IsInitialized());
  EXPECT_EQ(pool.GetChunkCount(), 0u);
  EXPECT_EQ(pool.GetCapacity(), 0u);
  EXPECT_EQ(heap_.GetTotalFree(), freeAtStart_);
  // The chunk list is empty after Reset, so this call has to build a new chunk from the remembered
  // heap and stride.
  EXPECT_NE(pool.Allocate(), nullptr);  // still usable after a reset
  pool.Shutdown();
  EXPECT_EQ(heap_.GetTotalFree(), freeAtStart_);
}

TEST_F(BlockPoolTest, ForeignPointersChangeNothing) {
  BlockPool pool;
  ASSERT_TRUE(pool.Initialize(&heap_, 4, 32, 8));
  void* a = pool.Allocate();
  int local = 0;
  pool.Free(&local);
  pool.Free(nullptr);
  // Offset 1 is not a multiple of the stride of 32, so the live count stays at 1.
  pool.Free(static_cast<char*>(a) + 1);  // inside a chunk but not a block start
  EXPECT_EQ(pool.GetLiveCount(), 1u);
  pool.Free(a);
  EXPECT_EQ(pool.GetLiveCount(), 0u);
}

TEST_F(BlockPoolTest, StrideKeepsEveryBlockAligned) {
  struct Case2 {
    uint32_t blockSize;
    uint32_t alignment;
    uint32_t stride;
    uint32_t blockAlignment;
  };
  // Size 0 is raised to 1, and alignment 6 becomes 8, which turns 20 bytes into a stride of 24.
  const Case2 cases[] = {{12, 8, 16, 8}, {24, 8, 24, 8}, {1, 4, 4, 4}, {0, 1, 1, 1}, {40, 32, 64, 32}, {20, 6, 24, 8}};
  for (const Case2& c : cases) {
    BlockPool pool;
    ASSERT_TRUE(pool.Initialize(&heap_, 3, c.blockSize, c.alignment));
    EXPECT_EQ(pool.GetStride(), c.stride) << c.blockSize << "/" << c.alignment;
    for (int i = 0; i < 3; ++i) {
      void* p = pool.Allocate();
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.blockAlignment, 0u);
    }
  }
  // Each pool went out of scope at the end of its round, so its destructor has returned
  // everything.
  EXPECT_EQ(heap_.GetTotalFree(), freeAtStart_);
}

TEST_F(BlockPoolTest, FailedReservationLeavesNothingBehind) {
  Heap small;
  ASSERT_TRUE(small.Initialize("SmallPool", 8 * 1024, 0, &MemoryManager::GetSystemHeap()));
  const uint32_t smallFree = small.GetTotalFree();
  BlockPool pool;
  // The first chunk alone needs 255 * 64 = 16320 bytes, more than the 8192 of this heap, so its
  // header has to be given back too.
  EXPECT_FALSE(pool.Initialize(&small, 600, 64, 8));
  EXPECT_FALSE(pool.IsInitialized());
  EXPECT_EQ(pool.GetCapacity(), 0u);
  EXPECT_EQ(pool.Allocate(), nullptr);
  EXPECT_EQ(small.GetTotalFree(), smallFree);
}

}  // namespace
}  // namespace qon
