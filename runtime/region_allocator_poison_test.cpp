// In the sanitizer builds the region allocator leaves addressable only the bytes
// its callers asked for; headers, free chunks, its own state and the rounding
// past each request are poisoned. These tests read the marks through the
// sanitizer's own queries and check that an overrun by one byte is reported; in
// other builds they are skipped.

#include "runtime/region_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/heap.h"
#include "runtime/memory_manager.h"

#if QON_REGION_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace qon {
namespace {

#if QON_REGION_POISONING

bool Poisoned(const void* at) { return __asan_address_is_poisoned(at) != 0; }

// Offset of the first poisoned byte in [from, from + count), or count when none is.
size_t FirstPoisoned(const void* from, size_t count) {
  const void* hit = __asan_region_is_poisoned(const_cast<void*>(from), count);
  return hit != nullptr ? static_cast<size_t>(static_cast<const char*>(hit) - static_cast<const char*>(from)) : count;
}

class RegionAllocatorPoisonTest : public ::testing::Test {
 protected:
  static constexpr size_t kCapacity = 256 * 1024;
  void SetUp() override {
    memory_.resize(kCapacity / 16 + 1);
    allocator_ = RegionAllocator::Create(memory_.data(), kCapacity, false);
    ASSERT_NE(allocator_, nullptr);
  }
  void TearDown() override { RegionAllocator::Destroy(allocator_); }

  struct alignas(16) Line {
    unsigned char bytes[16];
  };
  std::vector<Line> memory_;
  RegionAllocator* allocator_ = nullptr;
};

TEST_F(RegionAllocatorPoisonTest, OnlyTheRequestedBytesOfALiveBlockAreAddressable) {
  const size_t requests[] = {0, 1, 13, 24, 25, 100, 255, 300, 5000};
  for (const size_t request : requests) {
    SCOPED_TRACE(request);
    char* p = static_cast<char*>(allocator_->Allocate(request));
    ASSERT_NE(p, nullptr);
    const size_t usable = RegionAllocator::PeekUsableSize(p);
    // The request, then the rounding and the next chunk's size word.
    EXPECT_EQ(FirstPoisoned(p, usable + 16), request);
    EXPECT_TRUE(Poisoned(p - 8));  // the block's own size word
  }
}

TEST_F(RegionAllocatorPoisonTest, FreeChunksAndTheAllocatorsStateArePoisoned) {
  EXPECT_TRUE(Poisoned(allocator_));
  char* a = static_cast<char*>(allocator_->Allocate(100));
  char* b = static_cast<char*>(allocator_->Allocate(100));
  char* c = static_cast<char*>(allocator_->Allocate(100));
  ASSERT_TRUE(a && b && c);
  EXPECT_TRUE(Poisoned(c + 200));  // the top chunk
  allocator_->Free(b);
  EXPECT_EQ(FirstPoisoned(b, 104), 0u);
  EXPECT_EQ(FirstPoisoned(a, 100), 100u);  // the neighbours keep their bytes
  EXPECT_EQ(FirstPoisoned(c, 100), 100u);
  allocator_->Free(a);  // merges with b
  allocator_->Free(c);  // merges with everything into the top
  EXPECT_EQ(FirstPoisoned(a, 100), 0u);
  EXPECT_EQ(FirstPoisoned(c, 100), 0u);
  // The same bytes, handed out again, are addressable again.
  char* again = static_cast<char*>(allocator_->Allocate(40));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(FirstPoisoned(again, 48), 40u);
}

TEST_F(RegionAllocatorPoisonTest, AskingForTheUsableSizeHandsOverTheRounding) {
  char* p = static_cast<char*>(allocator_->Allocate(13));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(RegionAllocator::PeekUsableSize(p), 24u);
  EXPECT_EQ(FirstPoisoned(p, 32), 13u);  // peeking hands nothing over
  EXPECT_EQ(RegionAllocator::GetUsableSize(p), 24u);
  EXPECT_EQ(FirstPoisoned(p, 32), 24u);
  std::memset(p, 0x5A, 24);
  allocator_->Free(p);
  EXPECT_EQ(FirstPoisoned(p, 24), 0u);
}

TEST_F(RegionAllocatorPoisonTest, AlignedBlocksLeaveTheirSplitPiecesPoisoned) {
  for (const size_t alignment : {size_t{64}, size_t{256}, size_t{4096}}) {
    SCOPED_TRACE(alignment);
    allocator_->Allocate(1);  // so the next block starts off the alignment
    char* p = static_cast<char*>(allocator_->AllocateAligned(alignment, 100));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
    EXPECT_EQ(FirstPoisoned(p, 120), 100u);
    EXPECT_TRUE(Poisoned(p - 8));   // its size word
    EXPECT_TRUE(Poisoned(p - 24));  // the freed piece before it
  }
}

TEST_F(RegionAllocatorPoisonTest, DestroyGivesTheMemoryBackUnmarked) {
  ASSERT_NE(allocator_->Allocate(100), nullptr);
  RegionAllocator::Destroy(allocator_);
  EXPECT_EQ(FirstPoisoned(memory_.data(), kCapacity), kCapacity);
  allocator_ = RegionAllocator::Create(memory_.data(), kCapacity, false);  // for TearDown
  ASSERT_NE(allocator_, nullptr);
}

using RegionAllocatorPoisonDeathTest = RegionAllocatorPoisonTest;

TEST_F(RegionAllocatorPoisonDeathTest, AOneByteOverrunIntoTheRoundingIsReported) {
  volatile char* p = static_cast<char*>(allocator_->Allocate(13));
  ASSERT_NE(p, nullptr);
  p[12] = 1;  // the last requested byte
  EXPECT_DEATH(p[13] = 1, "use-after-poison");
}

TEST_F(RegionAllocatorPoisonDeathTest, AReadOfAFreedBlockIsReported) {
  volatile char* p = static_cast<char*>(allocator_->Allocate(64));
  ASSERT_NE(p, nullptr);
  allocator_->Free(const_cast<char*>(p));
  EXPECT_DEATH((void)p[0], "use-after-poison");
}

// The heaps hand out the allocator's blocks as they are.
TEST(HeapPoisonDeathTest, AOneByteOverrunOfAHeapBlockIsReported) {
  Heap heap;
  ASSERT_TRUE(heap.Initialize("Overrun", 64 * 1024, 0, &MemoryManager::GetSystemHeap()));
  volatile char* p = static_cast<char*>(heap.Allocate(40));
  ASSERT_NE(p, nullptr);
  p[39] = 1;
  EXPECT_DEATH(p[40] = 1, "use-after-poison");
  heap.Free(const_cast<char*>(p));
}

#else

TEST(RegionAllocatorPoisonTest, OnlyInTheSanitizerBuild) { GTEST_SKIP() << "no AddressSanitizer in this build"; }

#endif

}  // namespace
}  // namespace qon
