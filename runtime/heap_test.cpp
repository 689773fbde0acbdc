/*
 * Checks a heap that carves its blocks out of regions borrowed from a parent heap, the option
 * matching that picks a region, and the system heap at the root. Most tests hang a local heap
 * under the system heap, note its free bytes or region count, allocate and free, then compare the
 * numbers again. Tests of child regions stack one local heap under another and look at the
 * parent's addresses and accounting. The last test runs four threads on one heap and inspects the
 * outcome after joining them.
 */
#include "runtime/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/virtual_memory.h"
#include "runtime/memory_manager.h"
#include "runtime/region_allocator.h"
#include "runtime/system_heap.h"

namespace qon {
namespace {

// Parent for the local heaps. The whole process shares it, so tests that compare a parent's counts
// exactly build a parent of their own.
Heap& SystemRoot() { return MemoryManager::GetSystemHeap(); }

TEST(Heap, FixedRegionRunsOutAndNeverGrows) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Fixed", 64 * 1024, 0, &SystemRoot()));
  ASSERT_EQ(heap.GetRegionCount(), 1u);
  std::vector<void*> blocks;
  while (void* p = heap.Allocate(1000)) blocks.push_back(p);
  // 64 KiB is 65536 bytes, so at most 65 blocks of 1000 bytes fit; asking for more than 50 leaves
  // room for block overhead and the allocator's own data.
  EXPECT_GT(blocks.size(), 50u);
  EXPECT_EQ(heap.Allocate(1000), nullptr);
  EXPECT_EQ(heap.GetRegionCount(), 1u);
  // With the region full and growth ruled out, the next request can only succeed by reusing this
  // block.
  heap.Free(blocks.back());
  EXPECT_NE(heap.Allocate(1000), nullptr);
}

TEST(Heap, GrowableRegionAddsRegionsUpToTheLimit) {
  Heap heap;
  ASSERT_TRUE(heap.InitializeNoRegion("Growing", 0, &SystemRoot()));
  // The last argument makes the region growable, unlike the one Initialize adds in the test above;
  // new regions inherit it, as checked below for region 1.
  ASSERT_TRUE(heap.AddRegion(16 * 1024, AllocOptions::Default(), true));
  const uint32_t firstSize = heap.GetRegion(0).size;
  EXPECT_GE(firstSize, 16u * 1024);

  // A request larger than the region: the new region holds request + 1024.
  void* big = heap.Allocate(40000);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(heap.GetRegionCount(), 2u);
  // At least 40000 + 1024 = 41024 bytes, so the request fits together with the overhead of the new
  // region.
  EXPECT_GE(heap.GetRegion(1).size, 40000u + Heap::kGrowthSlack);
  EXPECT_TRUE(heap.GetRegion(1).growable);

  // Keep filling: regions grow to max(last region tried, request + 1024) and stop at 32.
  std::vector<void*> blocks;
  // The bound of 10000 turns a heap that stops growing into a failed assertion below instead of an
  // endless loop.
  for (int i = 0; i < 10000 && heap.GetRegionCount() < Heap::kMaxRegions; ++i) blocks.push_back(heap.Allocate(8000));
  ASSERT_EQ(heap.GetRegionCount(), Heap::kMaxRegions);
  for (uint32_t i = 2; i < Heap::kMaxRegions; ++i) EXPECT_GE(heap.GetRegion(i).size, heap.GetRegion(1).size);
  // Uses up what is left in the existing regions; the loop ends only because a full heap at the
  // region limit returns null.
  while (heap.Allocate(8000) != nullptr) {
  }
  EXPECT_EQ(heap.GetRegionCount(), Heap::kMaxRegions);
  EXPECT_FALSE(heap.AddRegion(4096, AllocOptions(8, kMemoryKindVirtual, kAccessRead, 4096), false));
}

// Initialize with a nonzero size has already added a region with the default options, so adding
// another by hand counts as a duplicate. Several matching regions come about through growth only,
// as in the test above.
TEST(Heap, AddRegionRefusesOptionsThatAlreadyMatch) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Twice", 32 * 1024, 0, &SystemRoot()));
  EXPECT_FALSE(heap.AddRegion(32 * 1024, AllocOptions::Default(), false));
  EXPECT_FALSE(heap.AddRegion(32 * 1024, AllocOptions(64), false));  // alignment is not compared
  EXPECT_EQ(heap.GetRegionCount(), 1u);
}

TEST(Heap, EveryBlockIsChargedItsUsableSizePlusOverhead) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Charge", 64 * 1024, 0, &SystemRoot()));
  const HeapRegion& region = heap.GetRegion(0);
  const uint32_t freeBefore = region.free;
  // A fresh region's size counts what can be allocated, so it equals the free bytes before the
  // first block.
  EXPECT_EQ(region.size, freeBefore);
  // The count starts at 1 with no block handed out, and it never goes down: one allocation makes
  // it 2, and the free below leaves it there while liveBlocks returns to 0.
  EXPECT_EQ(region.allocationCount, 1u);
  void* p = heap.Allocate(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(heap.GetUsableSize(p), 104u);
  // The charge follows the rounded size: a request for 100 bytes costs 104 plus kBlockCharge, and
  // Free must give back the same sum or the total drifts.
  EXPECT_EQ(region.free, freeBefore - 104 - Heap::kBlockCharge);
  EXPECT_EQ(region.liveBlocks, 1u);
  EXPECT_EQ(region.allocationCount, 2u);
  heap.Free(p);
  EXPECT_EQ(region.free, freeBefore);
  EXPECT_EQ(region.liveBlocks, 0u);
  EXPECT_EQ(region.allocationCount, 2u);
  EXPECT_EQ(heap.GetTotalFree(), freeBefore);
  EXPECT_EQ(heap.GetFree(AllocOptions::Default()), freeBefore);
  // No region matches physical memory, so there is nothing to add up and the answer is 0.
  EXPECT_EQ(heap.GetFree(AllocOptions(8, kMemoryKindPhysical, kAccessRead, 4096)), 0u);
}

TEST(Heap, ForeignNullAndRepeatedFreesChangeNothing) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Foreign", 64 * 1024, 0, &SystemRoot()));
  const uint32_t freeBefore = heap.GetTotalFree();
  int local = 0;
  heap.Free(nullptr);
  heap.Free(&local);
  EXPECT_EQ(heap.GetUsableSize(&local), 0u);
  void* p = heap.Allocate(64);
  heap.Free(p);
  // A second free that was still credited would lift the free total above freeBefore and wrap the
  // unsigned liveBlocks below 0.
  heap.Free(p);
  EXPECT_EQ(heap.GetTotalFree(), freeBefore);
  EXPECT_EQ(heap.GetRegion(0).liveBlocks, 0u);
}

TEST(Heap, ReinitialisingReleasesTheRegionsToTheParent) {
  Heap parent;
  ASSERT_TRUE(parent.Initialize("Parent", 256 * 1024, 0, &SystemRoot()));
  const uint32_t parentFree = parent.GetTotalFree();
  Heap child;
  ASSERT_TRUE(child.Initialize("Child", 64 * 1024, 0, &parent));
  // The child's region is a block of the parent, which pays for the 64 KiB plus overhead.
  EXPECT_LT(parent.GetTotalFree(), parentFree - 64 * 1024);
  EXPECT_TRUE(parent.Contains(child.GetRegion(0).base));
  // Initialising again must hand back the 64 KiB region when taking the 32 KiB one; a single live
  // block in the parent shows that the old one did not stay behind.
  ASSERT_TRUE(child.Initialize("Child", 32 * 1024, 0, &parent));
  EXPECT_EQ(child.GetRegionCount(), 1u);
  EXPECT_EQ(parent.GetRegion(0).liveBlocks, 1u);
  child.Shutdown();
  EXPECT_FALSE(child.IsInitialized());
  EXPECT_EQ(parent.GetTotalFree(), parentFree);
  EXPECT_EQ(child.Allocate(10), nullptr);
}

TEST(Heap, HeapWithoutRegionServesNothing) {
  Heap heap;
  // A size of 0 is accepted and gives an initialised heap with no region, so even region index 0
  // is out of range below and reports 0.
  ASSERT_TRUE(heap.Initialize("Empty", 0, 0, &SystemRoot()));
  EXPECT_EQ(heap.Allocate(1), nullptr);
  EXPECT_EQ(heap.GetLargestFreeBlock(0), 0u);
  Heap never;
  EXPECT_EQ(never.Allocate(1), nullptr);
  never.Free(&never);  // not initialised: ignored
}

TEST(Heap, RegionTooSmallForItsAllocatorIsRefused) {
  Heap heap;
  ASSERT_TRUE(heap.InitializeNoRegion("Tiny", 0, &SystemRoot()));
  // 100 bytes cannot hold the region allocator's own bookkeeping. The refusal must leave no
  // half-added region in the count.
  EXPECT_FALSE(heap.AddRegion(100, AllocOptions::Default(), false));
  EXPECT_EQ(heap.GetRegionCount(), 0u);
}

TEST(Heap, AlignmentOfTheOptionsIsHonoured) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Aligned", 256 * 1024, 0, &SystemRoot()));
  for (uint32_t alignment : {8u, 16u, 64u, 256u, 4096u}) {
    void* p = heap.Allocate(100, AllocOptions(alignment));
    ASSERT_NE(p, nullptr);
    // Blocks are aligned to 16 at least, so a request for 8 is checked against max(8, 16) = 16,
    // and one for 64 against 64.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % std::max(alignment, 16u), 0u) << alignment;
    heap.Free(p);
  }
  EXPECT_EQ(heap.GetRegion(0).liveBlocks, 0u);
}

TEST(Heap, LargestFreeBlockComesFromTheRegionStatistics) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Largest", 64 * 1024, 0, &SystemRoot()));
  const uint32_t fresh = heap.GetLargestFreeBlock(0);
  EXPECT_GT(fresh, 60u * 1024);
  void* p = heap.Allocate(10000);
  // The 10000 bytes take 10016 out of the single large free block, overhead and rounding included.
  EXPECT_EQ(heap.GetLargestFreeBlock(0), fresh - 10016);
  heap.Free(p);
  // Getting the old figure back proves that the freed block merged with the free space beside it;
  // the free total alone would not show that.
  EXPECT_EQ(heap.GetLargestFreeBlock(0), fresh);
  EXPECT_EQ(heap.GetLargestFreeBlock(5), 0u);
}

// The lock-free owner check answers only when it is sure: a block of the heap's
// own, outside every child region; with more child regions than its table holds it
// gives up rather than guess.
TEST(Heap, OwnRegionCheckNeverClaimsAChildsBlock) {
  Heap parent;
  ASSERT_TRUE(parent.Initialize("Parent", 4 * 1024 * 1024, 0, &SystemRoot()));
  void* own = parent.Allocate(100);
  int local = 0;
  EXPECT_EQ(parent.FindOwnRegion(own), &parent.GetRegion(0));
  EXPECT_EQ(parent.FindOwnRegion(&local), nullptr);

  std::vector<std::unique_ptr<Heap>> children;
  std::vector<void*> childBlocks;
  // 70 children are more than the parent's table can track, while the 10 kept further down fit
  // again.
  for (int i = 0; i < 70; ++i) {
    children.push_back(std::make_unique<Heap>());
    ASSERT_TRUE(children.back()->Initialize("Child", 4096, 0, &parent));
    childBlocks.push_back(children.back()->Allocate(16));
    ASSERT_NE(childBlocks.back(), nullptr);
  }
  for (void* p : childBlocks) EXPECT_EQ(parent.FindOwnRegion(p), nullptr);
  EXPECT_EQ(parent.FindOwnRegion(own), nullptr);  // untracked child regions: not sure
  // Destroying the 60 other heaps returns their regions to the parent, so the check can be sure of
  // its own block once more.
  children.resize(10);
  EXPECT_EQ(parent.FindOwnRegion(own), &parent.GetRegion(0));
  for (size_t i = 0; i < children.size(); ++i) EXPECT_EQ(parent.FindOwnRegion(childBlocks[i]), nullptr);
  children.clear();
  // The pointer is used as an address only; the child that handed it out is gone.
  EXPECT_EQ(parent.FindOwnRegion(childBlocks[0]), &parent.GetRegion(0));  // the memory is the parent's again
  parent.Free(own);
}

// The span around an own block reaches up to the child regions on either side and
// no further; it stays good only while the child regions stay as they were.
TEST(Heap, OwnSpanEndsAtTheNeighbouringChildRegions) {
  Heap parent;
  ASSERT_TRUE(parent.Initialize("Parent", 1024 * 1024, 0, &SystemRoot()));
  // The order of creation matters: child, own block, child are meant to end up at rising addresses
  // in the parent. The two assertions below stop the test if they do not.
  Heap below;
  ASSERT_TRUE(below.Initialize("Below", 4096, 0, &parent));
  void* own = parent.Allocate(100);
  Heap above;
  ASSERT_TRUE(above.Initialize("Above", 4096, 0, &parent));
  const HeapRegion& belowRegion = below.GetRegion(0);
  const HeapRegion& aboveRegion = above.GetRegion(0);
  ASSERT_LT(belowRegion.base, static_cast<char*>(own));
  ASSERT_GT(aboveRegion.base, static_cast<char*>(own));

  Heap::OwnSpan span;
  ASSERT_EQ(parent.FindOwnSpan(own, &span), &parent.GetRegion(0));
  EXPECT_EQ(span.begin, reinterpret_cast<uintptr_t>(belowRegion.base) + belowRegion.size);
  EXPECT_EQ(span.end, reinterpret_cast<uintptr_t>(aboveRegion.base));
  // The span carries the sequence number it was computed under, so a holder can tell that it is
  // out of date by comparing the two.
  EXPECT_EQ(span.sequence, parent.GetChildRegionSequence());

  Heap::OwnSpan none;
  // The address lies in a child region, so there is no span and the output keeps its end of 0.
  EXPECT_EQ(parent.FindOwnSpan(below.Allocate(16), &none), nullptr);
  EXPECT_EQ(none.end, 0u);

  // Without neighbours the span is the whole region; any change of the child
  // regions moves the sequence on.
  above.Shutdown();
  below.Shutdown();
  EXPECT_NE(parent.GetChildRegionSequence(), span.sequence);
  ASSERT_NE(parent.FindOwnSpan(own, &span), nullptr);
  EXPECT_EQ(span.begin, reinterpret_cast<uintptr_t>(parent.GetRegion(0).base));
  EXPECT_EQ(span.end, span.begin + parent.GetRegion(0).size);
  parent.Free(own);
}

TEST(AllocOptions, MatchingComparesKindGranularityAndAccess) {
  // Plays the part of a region's options; each case is a request put to it. Read, write and
  // execute bits may be fewer than the region's, whereas kind and granularity must be equal.
  const AllocOptions region(8, kMemoryKindVirtual, kAccessRead | kAccessWrite, 4096);
  struct Case {
    AllocOptions request;
    bool matches;
  };
  const Case cases[] = {
      {AllocOptions(8, kMemoryKindVirtual, kAccessRead | kAccessWrite, 4096), true},
      {AllocOptions(128, kMemoryKindVirtual, kAccessRead, 4096), true},  // fewer access bits, any alignment
      {AllocOptions(8, kMemoryKindVirtual, kAccessRead | kAccessExecute, 4096), false},
      {AllocOptions(8, kMemoryKindPhysical, kAccessRead, 4096), false},
      {AllocOptions(8, kMemoryKindVirtual, kAccessRead, 65536), false},
      {AllocOptions(8, kMemoryKindVirtual, kAccessRead | kAccessNoCache, 4096), false},  // attributes must be equal
  };
  for (const Case& c : cases) EXPECT_EQ(region.Matches(c.request), c.matches) << c.request.accessFlags;
  const AllocOptions& defaults = AllocOptions::Default();
  EXPECT_EQ(defaults.alignment, 8u);
  EXPECT_EQ(defaults.memoryKind, kMemoryKindVirtual);
  EXPECT_EQ(defaults.accessFlags, kAccessRead | kAccessWrite);
  EXPECT_EQ(defaults.granularity, GetPageSize(kMemoryKindVirtual));
  EXPECT_EQ(AllocOptions(64).alignment, 64u);
  EXPECT_EQ(AllocOptions(64).granularity, defaults.granularity);
  EXPECT_EQ(GetPageSize(kMemoryKindVirtual), platform::GetSystemPageSize());
  EXPECT_EQ(GetPageSize(kMemoryKindPhysical), 0u);
}

TEST(SystemHeap, FirstRegionsFollowTheRequest) {
  const uint32_t page = GetPageSize(kMemoryKindVirtual);
  SystemHeap small("SmallRoot", 0, nullptr);
  ASSERT_NE(small.Allocate(100), nullptr);
  ASSERT_EQ(small.GetRegionCount(), 1u);
  // 100 bytes need far less than a region, so the minimum size decides.
  EXPECT_EQ(small.GetRegion(0).size, SystemHeap::kMinRegionSize);
  EXPECT_TRUE(small.GetRegion(0).growable);

  SystemHeap large("LargeRoot", 0, nullptr);
  constexpr uint32_t kTwoMegabytes = 2 * 1024 * 1024;
  ASSERT_NE(large.Allocate(kTwoMegabytes), nullptr);
  ASSERT_EQ(large.GetRegionCount(), 1u);
  // Request plus 1024, rounded up to whole pages: with 4096-byte pages, 2097152 + 1024 = 2098176
  // becomes 513 pages, or 2101248 bytes.
  EXPECT_EQ(large.GetRegion(0).size, (kTwoMegabytes + 1024 + page - 1) / page * page);

  // Other access flags get a region of their own; fewer access bits share one.
  const uint32_t rwx = kAccessRead | kAccessWrite | kAccessExecute;
  EXPECT_NE(small.Allocate(10, AllocOptions(8, kMemoryKindVirtual, kAccessRead, page)), nullptr);
  EXPECT_EQ(small.GetRegionCount(), 1u);
  EXPECT_NE(small.Allocate(10, AllocOptions(8, kMemoryKindVirtual, rwx, page)), nullptr);
  EXPECT_EQ(small.GetRegionCount(), 2u);
  // A region the allocator could not write into is refused, not faulted on.
  SystemHeap readOnly("ReadOnlyRoot", 0, nullptr);
  EXPECT_EQ(readOnly.Allocate(10, AllocOptions(8, kMemoryKindVirtual, kAccessRead, page)), nullptr);
  EXPECT_EQ(readOnly.GetRegionCount(), 0u);
}

TEST(SystemHeap, GrowsGeometricallySoItNeverRunsOutOfRegions) {
  SystemHeap root("GrowingRoot", 0, nullptr);
  uint64_t total = 0;
  // 200 blocks of 512 KiB make 100 MiB. With one region per request the heap would hit its limit
  // of 32 regions early on, so later regions must hold many blocks each.
  for (int i = 0; i < 200; ++i) {
    ASSERT_NE(root.Allocate(512 * 1024), nullptr) << i;
    total += 512 * 1024;
  }
  EXPECT_LT(root.GetRegionCount(), 12u);
  EXPECT_GE(root.GetTotalSize(), total);
}

TEST(SystemHeap, ReportsMemoryStatus) {
  SystemHeap& root = MemoryManager::GetSystemHeap();
  const AllocOptions physical(8, kMemoryKindPhysical, kAccessRead, 0);
  EXPECT_GT(root.GetSize(AllocOptions::Default()), 0u);
  EXPECT_GT(root.GetSize(physical), 0u);
  // Only relations are checked, because the amounts of physical memory depend on the machine.
  EXPECT_LE(root.GetFree(physical), root.GetSize(physical));
  EXPECT_EQ(root.GetSize(AllocOptions(8, 3, kAccessRead, 0)), 0u);
  EXPECT_GE(root.GetTotalSize(), root.GetSize(physical));
}

// Several threads allocate, reallocate and free on one heap with its own region,
// against a shadow copy of each block: no overlap, contents and alignment kept,
// and the region's accounting back where it started.
TEST(Heap, ThreadsShareAHeapWithoutLosingBlocks) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Shared", 8 * 1024 * 1024, 0, &SystemRoot()));
  // Baselines for the end of the test, taken while the heap is untouched.
  const uint32_t freeBefore = heap.GetTotalFree();
  const uint32_t largestBefore = heap.GetLargestFreeBlock(0);
  constexpr int kThreads = 4;
  std::atomic<int> failures{0};
  struct Span {
    uintptr_t begin;
    uintptr_t end;
  };
  std::vector<std::vector<Span>> finalSpans(kThreads);
  auto worker = [&](int index) {
    // Each thread has its own generator with a fixed seed, so its random numbers repeat from run
    // to run, though the interleaving of the threads does not.
    std::mt19937 random(1000 + index);
    struct Live {
      unsigned char* p;
      size_t size;
      uint32_t alignment;
      std::vector<unsigned char> shadow;
    };
    std::vector<Live> live;
    auto intact = [](const Live& l) {
      // Size 0 is a legal request here; its shadow is empty and may have a null data pointer, so
      // memcmp is skipped.
      return (l.size == 0 || std::memcmp(l.p, l.shadow.data(), l.size) == 0) && reinterpret_cast<uintptr_t>(l.p) % l.alignment == 0;
    };
    auto fill = [&](Live& l) {
      l.shadow.resize(l.size);
      for (auto& byte : l.shadow) byte = static_cast<unsigned char>(random());
      if (l.size != 0) std::memcpy(l.p, l.shadow.data(), l.size);
    };
    for (int step = 0; step < 20000; ++step) {
      // Out of 100, 0 to 44 allocate, 45 to 64 reallocate and 65 to 99 free. Allocations outnumber
      // frees, so the set of live blocks tends to grow.
      const uint32_t action = random() % 100;
      if (live.empty() || action < 45) {
        const size_t size = random() % 4 == 0 ? random() % 6000 : random() % 200;
        // One request in six asks for 1 << 4 to 1 << 9, that is 16 to 512 bytes; the others ask
        // for 16.
        const uint32_t alignment = random() % 6 == 0 ? 1u << (4 + random() % 6) : 16u;
        void* p = heap.Allocate(size, AllocOptions(alignment));
        // Running out of room is no failure here; the step is simply dropped.
        if (p == nullptr) continue;
        Live l{static_cast<unsigned char*>(p), size, alignment, {}};
        fill(l);
        live.push_back(std::move(l));
      } else if (action < 65) {
        // Reallocate: a new block with the old contents, then free the old one.
        Live& l = live[random() % live.size()];
        if (!intact(l)) ++failures;
        const size_t size = random() % 3000;
        // The new block is taken before the old one is freed, so the old contents can still be
        // copied, and if this returns null the old block stays live and unchanged.
        void* p = heap.Allocate(size, AllocOptions(l.alignment));
        if (p == nullptr) continue;
        if (std::min(size, l.size) != 0) std::memcpy(p, l.p, std::min(size, l.size));
        heap.Free(l.p);
        l.p = static_cast<unsigned char*>(p);
        l.shadow.resize(size);
        // Only growth adds bytes: going from 100 to 300 keeps 0 to 99 and fills 100 to 299 in both
        // shadow and block. When shrinking, the loop does not run.
        for (size_t i = l.size; i < size; ++i) l.shadow[i] = static_cast<unsigned char>(random());
        if (size > l.size) std::memcpy(l.p + l.size, l.shadow.data() + l.size, size - l.size);
        // Set last, since the copy and the fill above still need the old size.
        l.size = size;
      } else {
        const size_t at = random() % live.size();
        if (!intact(live[at])) ++failures;
        heap.Free(live[at].p);
        // The last entry fills the gap, which is cheap, and the order of the entries does not
        // matter as they are picked at random.
        live[at] = std::move(live.back());
        live.pop_back();
      }
    }
    for (const Live& l : live) {
      if (!intact(l)) ++failures;
      // Each thread writes only to its own element of a vector sized beforehand, so no lock is
      // needed. The end is exclusive and uses the requested size.
      finalSpans[index].push_back({reinterpret_cast<uintptr_t>(l.p), reinterpret_cast<uintptr_t>(l.p) + l.size});
    }
    // Hold the blocks until every thread has recorded its spans, then free.
    return live;
  };
  std::vector<std::thread> threads;
  std::vector<std::vector<unsigned char*>> toFree(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      auto live = worker(i);
      for (auto& l : live) toFree[i].push_back(l.p);
    });
  }
  // After the joins nothing else touches the heap or the result vectors, so they can be read
  // without locking.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);

  std::vector<Span> all;
  for (auto& spans : finalSpans) all.insert(all.end(), spans.begin(), spans.end());
  std::sort(all.begin(), all.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
  // Once sorted by start, comparing neighbours is enough to rule out overlap among all the blocks.
  // Writing i + 1 < size() keeps an empty list from wrapping around.
  for (size_t i = 0; i + 1 < all.size(); ++i) EXPECT_LE(all[i].end, all[i + 1].begin);
  for (auto& blocks : toFree) {
    // The main thread frees blocks that other threads allocated, so this also covers frees across
    // threads.
    for (unsigned char* p : blocks) heap.Free(p);
  }
  EXPECT_EQ(heap.GetRegionCount(), 1u);
  EXPECT_EQ(heap.GetTotalFree(), freeBefore);
  EXPECT_EQ(heap.GetRegion(0).liveBlocks, 0u);
  // The free space must have merged back into one piece as large as at the start.
  EXPECT_EQ(heap.GetLargestFreeBlock(0), largestBefore);
}

}  // namespace
}  // namespace qon
