#include "runtime/region_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace qon {
namespace {

// A 16-byte aligned block of memory for an allocator to manage.
class Block {
 public:
  explicit Block(size_t size) : storage_((size + 15) / 16 + 1) {}
  void* data() { return storage_.data(); }

 private:
  struct alignas(16) Line {
    unsigned char bytes[16];
  };
  std::vector<Line> storage_;
};

bool IsAligned(const void* p, size_t alignment) { return reinterpret_cast<uintptr_t>(p) % alignment == 0; }

// The numbers that follow from 8-byte size fields and 16-byte alignment.
static_assert(RegionAllocator::kBlockOverhead == 8);
static_assert(RegionAllocator::kMinChunkSize == 32);
static_assert(RegionAllocatorMinCapacity() == 1007, "state chunk 912 + top foot 80 + alignment slack 15");

TEST(RegionAllocator, CreateNeedsMoreThanTheMinimumCapacity) {
  Block block(4096);
  EXPECT_EQ(RegionAllocator::Create(block.data(), RegionAllocatorMinCapacity(), false), nullptr);
  EXPECT_NE(RegionAllocator::Create(block.data(), RegionAllocatorMinCapacity() + 1, false), nullptr);
  EXPECT_EQ(RegionAllocator::Create(nullptr, 4096, false), nullptr);
  EXPECT_EQ(RegionAllocator::Create(block.data(), size_t{1} << 33, false), nullptr);  // beyond a u32 region
  // The smallest allocator has a 16-byte top chunk: too small for any block.
  RegionAllocator* smallest = RegionAllocator::Create(block.data(), RegionAllocatorMinCapacity() + 1, false);
  ASSERT_NE(smallest, nullptr);
  EXPECT_EQ(smallest->GetStatistics().topChunkBytes, 16u);
  EXPECT_EQ(smallest->Allocate(0), nullptr);
  // A misaligned base or end loses a few bytes, never alignment.
  RegionAllocator* odd = RegionAllocator::Create(static_cast<char*>(block.data()) + 3, 2000 + 5, false);
  ASSERT_NE(odd, nullptr);
  void* p = odd->Allocate(100);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(IsAligned(p, 16));
  EXPECT_EQ(odd->GetStatistics().topChunkBytes % 16, 0u);
}

TEST(RegionAllocator, RequestsBecomeWholeChunks) {
  Block block(64 * 1024);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), 64 * 1024, false);
  ASSERT_NE(allocator, nullptr);
  struct Case {
    size_t request;
    uint32_t usable;
  };
  const Case cases[] = {{0, 24}, {1, 24}, {24, 24}, {25, 40}, {40, 40}, {232, 232}, {233, 248}, {1000, 1000}, {1001, 1016}};
  for (const Case& c : cases) {
    void* p = allocator->Allocate(c.request);
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_TRUE(IsAligned(p, RegionAllocator::kAlignment)) << c.request;
    EXPECT_EQ(RegionAllocator::GetUsableSize(p), c.usable) << c.request;
    std::memset(p, 0xAB, c.usable);  // the whole usable size is ours
  }
  EXPECT_EQ(RegionAllocator::GetUsableSize(nullptr), 0u);
  EXPECT_EQ(allocator->Allocate(RegionAllocator::kMaxRequest), nullptr);
  EXPECT_EQ(allocator->Allocate(~size_t{0}), nullptr);
}

TEST(RegionAllocator, AlignedAllocationRoundsTheAlignmentUp) {
  Block block(256 * 1024);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), 256 * 1024, false);
  ASSERT_NE(allocator, nullptr);
  struct Case {
    size_t alignment;
    size_t expected;  // the alignment the block must have
  };
  const Case cases[] = {{0, 16}, {8, 16}, {16, 16}, {24, 32}, {32, 32}, {48, 64}, {100, 128}, {4096, 4096}};
  std::vector<void*> blocks;
  for (const Case& c : cases) {
    for (size_t n : {size_t{1}, size_t{100}, size_t{3000}}) {
      void* p = allocator->AllocateAligned(c.alignment, n);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(IsAligned(p, c.expected)) << c.alignment << " " << n;
      EXPECT_GE(RegionAllocator::GetUsableSize(p), n);
      std::memset(p, 0x5A, n);
      blocks.push_back(p);
    }
  }
  for (void* p : blocks) allocator->Free(p);
  // Leading and trailing pieces were freed and everything merged back into the top.
  EXPECT_EQ(allocator->GetStatistics().freeChunks, 1u);
}

TEST(RegionAllocator, FullRegionFailsUntilABlockIsFreed) {
  constexpr size_t kCapacity = 16 * 1024;
  Block block(kCapacity);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), kCapacity, false);
  ASSERT_NE(allocator, nullptr);
  std::vector<void*> blocks;
  while (void* p = allocator->Allocate(1000)) blocks.push_back(p);
  ASSERT_GE(blocks.size(), 10u);
  // Take the last scraps too: the region is full to its last usable chunk.
  while (void* p = allocator->Allocate(0)) blocks.push_back(p);
  EXPECT_LT(allocator->GetStatistics().topChunkBytes, RegionAllocator::kMinChunkSize + 8);
  EXPECT_EQ(allocator->Allocate(1000), nullptr);
  allocator->Free(blocks[3]);
  void* again = allocator->Allocate(1000);
  EXPECT_EQ(again, blocks[3]);
  EXPECT_EQ(allocator->Allocate(1000), nullptr);
}

TEST(RegionAllocator, StatisticsDescribeTheRegion) {
  constexpr size_t kCapacity = 64 * 1024;
  Block block(kCapacity);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), kCapacity, false);
  ASSERT_NE(allocator, nullptr);
  const RegionStatistics fresh = allocator->GetStatistics();
  EXPECT_EQ(fresh.freeChunks, 1u);
  EXPECT_EQ(fresh.reserved0, 0u);
  EXPECT_EQ(fresh.reserved1, 0u);
  EXPECT_EQ(fresh.maxFootprint, kCapacity);
  EXPECT_EQ(fresh.largestFreeChunk, fresh.topChunkBytes);
  EXPECT_EQ(fresh.totalChunkBytes + fresh.unwalkedBytes, kCapacity);
  EXPECT_EQ(fresh.bytesInUse + fresh.freeBytes, kCapacity);

  void* a = allocator->Allocate(3000);
  void* b = allocator->Allocate(100);
  void* c = allocator->Allocate(5000);
  void* d = allocator->Allocate(100);
  allocator->Free(a);
  allocator->Free(c);  // two free chunks between live ones
  const RegionStatistics holes = allocator->GetStatistics();
  EXPECT_EQ(holes.freeChunks, 3u);
  EXPECT_EQ(holes.bytesInUse, fresh.bytesInUse + 2 * 112);
  EXPECT_EQ(holes.largestFreeChunk, holes.topChunkBytes);

  allocator->Free(b);  // merges with both neighbours
  allocator->Free(d);  // merges with the top
  const RegionStatistics back = allocator->GetStatistics();
  EXPECT_EQ(back.freeChunks, 1u);
  EXPECT_EQ(back.bytesInUse, fresh.bytesInUse);
  EXPECT_EQ(back.topChunkBytes, fresh.topChunkBytes);
}

TEST(RegionAllocator, LargestFreeChunkCanExceedTheTop) {
  constexpr size_t kCapacity = 64 * 1024;
  Block block(kCapacity);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), kCapacity, false);
  ASSERT_NE(allocator, nullptr);
  void* big = allocator->Allocate(40000);
  void* guard = allocator->Allocate(16);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(guard, nullptr);
  allocator->Free(big);
  const RegionStatistics s = allocator->GetStatistics();
  EXPECT_GT(s.largestFreeChunk, s.topChunkBytes);
  EXPECT_EQ(s.largestFreeChunk, 40016u);  // 40000 + 8 rounded up to 16
}

// Random allocations and frees of every size class against a shadow list: blocks
// never overlap, keep their contents and alignment, and freeing everything gives
// the region back whole.
TEST(RegionAllocator, RandomWorkloadKeepsBlocksIntact) {
  constexpr size_t kCapacity = 4 * 1024 * 1024;
  Block block(kCapacity);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), kCapacity, false);
  ASSERT_NE(allocator, nullptr);
  const RegionStatistics fresh = allocator->GetStatistics();
  struct Live {
    unsigned char* p;
    size_t size;
    size_t alignment;
    unsigned char fill;
  };
  std::vector<Live> live;
  std::mt19937 random(12345);
  auto check = [&](const Live& l) {
    for (size_t i = 0; i < l.size; ++i) {
      if (l.p[i] != l.fill) return false;
    }
    return IsAligned(l.p, l.alignment);
  };
  for (int step = 0; step < 40000; ++step) {
    const bool allocate = live.empty() || random() % 100 < 55;
    if (allocate) {
      const int kind = static_cast<int>(random() % 10);
      size_t size = kind < 6 ? random() % 240 : kind < 9 ? random() % 4000 : random() % 70000;
      size_t alignment = random() % 8 == 0 ? size_t{1} << (random() % 10) : 0;
      void* p = alignment != 0 ? allocator->AllocateAligned(alignment, size) : allocator->Allocate(size);
      if (p == nullptr) continue;
      const size_t expected = alignment > 16 ? alignment : 16;
      Live l{static_cast<unsigned char*>(p), size, expected, static_cast<unsigned char>(random())};
      ASSERT_GE(RegionAllocator::GetUsableSize(p), size);
      std::memset(l.p, l.fill, l.size);
      live.push_back(l);
    } else {
      const size_t index = random() % live.size();
      ASSERT_TRUE(check(live[index])) << "step " << step;
      allocator->Free(live[index].p);
      live[index] = live.back();
      live.pop_back();
    }
  }
  std::sort(live.begin(), live.end(), [](const Live& a, const Live& b) { return a.p < b.p; });
  for (size_t i = 0; i + 1 < live.size(); ++i) {
    ASSERT_LE(live[i].p + RegionAllocator::GetUsableSize(live[i].p), live[i + 1].p);
  }
  for (const Live& l : live) {
    ASSERT_TRUE(check(l));
    allocator->Free(l.p);
  }
  const RegionStatistics back = allocator->GetStatistics();
  EXPECT_EQ(back.freeChunks, 1u);
  EXPECT_EQ(back.bytesInUse, fresh.bytesInUse);
  EXPECT_EQ(back.topChunkBytes, fresh.topChunkBytes);
}

// The chunk size Allocate reports is the block's own on every path: bin hits,
// cuts from the victim and the top, tree fits, and whole chunks handed out
// because their remainder would be too small. Aligned blocks, whose leaders and
// trailers are freed, and random frees keep every kind of free chunk about.
TEST(RegionAllocator, AllocateReportsTheChunkSizeOfTheBlock) {
  constexpr size_t kCapacity = 1024 * 1024;
  Block block(kCapacity);
  RegionAllocator* allocator = RegionAllocator::Create(block.data(), kCapacity, false);
  ASSERT_NE(allocator, nullptr);
  const size_t requests[] = {0, 1, 8, 23, 24, 25, 40, 100, 200, 232, 233, 240, 248, 256, 300, 1000, 5000, 40000};
  std::vector<void*> live;
  std::mt19937 random(777);
  for (int step = 0; step < 20000; ++step) {
    if (!live.empty() && random() % 100 < 45) {
      const size_t index = random() % live.size();
      allocator->Free(live[index]);
      live[index] = live.back();
      live.pop_back();
      continue;
    }
    const size_t request = requests[random() % std::size(requests)];
    void* p = nullptr;
    if (random() % 6 == 0) {
      p = allocator->AllocateAligned(size_t{64} << (random() % 4), request);
    } else {
      size_t chunk = 0;
      p = allocator->Allocate(request, &chunk);
      if (p != nullptr) {
        ASSERT_EQ(chunk, RegionAllocator::GetUsableSize(p) + RegionAllocator::kBlockOverhead)
            << "step " << step << ", request " << request;
        ASSERT_GE(RegionAllocator::GetUsableSize(p), request);
      } else {
        ASSERT_EQ(chunk, 0u);
      }
    }
    if (p != nullptr) live.push_back(p);
  }
}

}  // namespace
}  // namespace qon
