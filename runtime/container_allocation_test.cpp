/*
 * Checks that container storage comes from the heap a container was given, or from the current
 * heap when it was given none, and that all of it goes back. The fixture's tests put containers in
 * an inner scope, so their destructors run before the heap's live blocks and free space are
 * compared with the starting state.
 */
#include "runtime/container_allocation.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/array.h"
#include "runtime/heap.h"
#include "runtime/keyed_pool.h"
#include "runtime/memory_manager.h"
#include "runtime/sorted_map.h"

namespace qon {
namespace {

#ifdef ZEMBROLIA_MALLOC_NEW
// A macro rather than a function, because GTEST_SKIP returns from the function it is written in.
#define SKIP_WITHOUT_HEAPS() GTEST_SKIP() << "container storage comes from malloc in sanitizer builds"
#else
#define SKIP_WITHOUT_HEAPS() (void)0
#endif

class ContainerHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_HEAPS();
    ASSERT_TRUE(heap_.Initialize("Containers", 1024 * 1024, 0, &MemoryManager::GetSystemHeap()));
    freeBefore_ = heap_.GetTotalFree();
  }
  uint32_t LiveBlocks() const { return heap_.GetRegion(0).liveBlocks; }

  Heap heap_;
  uint32_t freeBefore_ = 0;
};

struct Entry {
  uint32_t key = 0;
  uint64_t payload = 0;
};

TEST_F(ContainerHeap, ArrayGrowsInItsHeapAndReturnsEveryBuffer) {
  {
    Array<uint32_t> a(&heap_);
    for (uint32_t i = 0; i < 1000; ++i) a.PushBack(i);  // eleven growths, each freeing the old buffer
    EXPECT_TRUE(heap_.Contains(a.Data()));
    // Only the latest buffer may be live; a second block would mean a growth kept its old one.
    EXPECT_EQ(LiveBlocks(), 1u);
    Array<uint32_t> copy(a);
    // The copy was given no heap explicitly, so it has to take the source's.
    EXPECT_TRUE(heap_.Contains(copy.Data()));
  }
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(heap_.GetTotalFree(), freeBefore_);
}

TEST_F(ContainerHeap, SortedMapKeepsItsThreeArraysInItsHeap) {
  {
    SortedMap<uint32_t, uint64_t> map(&heap_);
    for (uint32_t i = 0; i < 300; ++i) map.Insert(i * 7919u, i);
    EXPECT_EQ(LiveBlocks(), 3u);
    EXPECT_TRUE(heap_.Contains(map.FindValue(7919u)));
    map.Clear();
    // Clear is expected to give the storage back, not just empty the map. The insert that follows
    // leaves new arrays for the destructor to return.
    EXPECT_EQ(LiveBlocks(), 0u);
    map.Insert(1, 1);
  }
  EXPECT_EQ(heap_.GetTotalFree(), freeBefore_);
}

TEST_F(ContainerHeap, KeyedPoolBlocksComeFromThePoolsHeap) {
  {
    KeyedPool<uint32_t, Entry> pool;
    pool.Initialize(16, &heap_);
    for (uint32_t key = 0; key < 40; ++key) EXPECT_TRUE(heap_.Contains(pool.FindOrCreate(key)));
    for (uint32_t key = 0; key < 40; ++key) pool.Remove(key);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
  }
  EXPECT_EQ(LiveBlocks(), 0u);
  EXPECT_EQ(heap_.GetTotalFree(), freeBefore_);
}

TEST(ContainerAllocation, WithoutAHeapStorageComesFromTheCurrentHeap) {
  // This test does not use the fixture, so it has to skip for itself.
  SKIP_WITHOUT_HEAPS();
  Array<int> a;
  a.PushBack(1);
  MemoryManager& manager = MemoryManager::Instance();
  EXPECT_EQ(manager.FindHeap(a.Data()), manager.GetCurrentHeap());
  EXPECT_TRUE(manager.GetCurrentHeap()->Contains(a.Data()));
}

}  // namespace
}  // namespace qon
