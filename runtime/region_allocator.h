#pragma once
// Boundary-tag allocator of variable-sized blocks over one caller-supplied block
// of memory (a heap region), in the manner of Doug Lea's malloc 2.8: exact-size
// small bins, bitwise-trie tree bins, a designated victim (the remainder of the
// last split), a top chunk and a fence at the end. It lives entirely inside the
// block it manages, never asks anybody for more memory and takes no lock: the
// owning heap serialises every call. Freeing a bad pointer is not detected.
//
// Layout on this 64-bit build: 8-byte size fields, 16-byte aligned blocks, one
// size word of overhead per block in use (usable size = chunk size - 8), chunks of
// at least 32 bytes.

#include <cstddef>
#include <cstdint>

namespace qon {

// The region's statistics, in this order. Word 7 is the largest free chunk.
struct RegionStatistics {
  uint32_t totalChunkBytes;   // every chunk of the region, top chunk and fence included
  uint32_t freeChunks;        // free chunks, the top chunk counted
  uint32_t reserved0;         // always 0
  uint32_t reserved1;         // always 0
  uint32_t unwalkedBytes;     // footprint minus totalChunkBytes
  uint32_t maxFootprint;
  uint32_t largestFreeChunk;  // at least the top chunk's size
  uint32_t bytesInUse;        // footprint minus free bytes
  uint32_t freeBytes;         // free chunks plus the top chunk and its fence
  uint32_t topChunkBytes;
};

class RegionAllocator {
 public:
  static constexpr size_t kAlignment = 16;        // every block is aligned to this
  static constexpr size_t kBlockOverhead = 8;     // chunk size = usable size + this
  static constexpr size_t kMinChunkSize = 32;     // Allocate(0) yields usable size kMinChunkSize - kBlockOverhead
  static constexpr size_t kMaxRequest = 0xFFFFFFC0u;  // requests this large or larger fail (regions are u32-sized)
  static constexpr size_t kTrimThreshold = 2u * 1024 * 1024;
  static constexpr size_t kMagic = 0x58585858;

  // Builds an allocator over [base, base + capacity), or null when the block is too
  // small (RegionAllocatorMinCapacity() bytes or less) or too large for a u32 region.
  // `locked` is ignored: the caller serialises.
  static RegionAllocator* Create(void* base, size_t capacity, bool locked);
  static void Destroy(RegionAllocator* allocator);  // releases nothing: the memory is the caller's

  void* Allocate(size_t n);                          // null when the region cannot serve n
  void* AllocateAligned(size_t alignment, size_t n); // alignment <= 16 is Allocate; else a power of two >= 32
  void Free(void* p);                                // null is ignored
  static uint32_t GetUsableSize(const void* p) {     // 0 for null or a free chunk
    if (p == nullptr) return 0;
    const size_t head = static_cast<const size_t*>(p)[-1];  // the chunk's size word, with its in-use bit 2
    return (head & 2) != 0 ? static_cast<uint32_t>((head & ~size_t{7}) - kBlockOverhead) : 0;
  }
  static constexpr size_t ChunkSizeForRequest(size_t n) {  // for n below kMaxRequest
    return n < kMinChunkSize - kBlockOverhead - 1 ? kMinChunkSize : (n + kBlockOverhead + kAlignment - 1) & ~(kAlignment - 1);
  }
  RegionStatistics GetStatistics() const;

  struct Chunk;      // boundary tag of every chunk
  struct TreeChunk;  // free chunk of 256 bytes or more, filed in a tree bin

  static constexpr uint32_t kSmallBins = 32;
  static constexpr uint32_t kTreeBins = 32;

 private:
  RegionAllocator() = default;

  void* AllocateFromTreeSmall(size_t nb);
  void* AllocateFromTreeLarge(size_t nb);
  void InsertChunk(Chunk* p, size_t size);
  void InsertSmallChunk(Chunk* p, size_t size);
  void UnlinkSmallChunk(Chunk* p, size_t size);
  void InsertLargeChunk(TreeChunk* x, size_t size);
  void UnlinkLargeChunk(TreeChunk* x);
  void UnlinkChunk(Chunk* p, size_t size);
  void ReplaceDesignatedVictim(Chunk* p, size_t size);
  Chunk* SmallBinAt(uint32_t index);
  TreeChunk** TreeBinAt(uint32_t index) { return &treeBins_[index]; }
  void InitializeTop(Chunk* p, size_t size);

  struct Segment {
    char* base;
    size_t size;
    Segment* next;
    uint32_t flags;
  };

  uint32_t smallMap_;
  uint32_t treeMap_;
  size_t dvSize_;
  size_t topSize_;
  char* leastAddress_;
  Chunk* dv_;
  Chunk* top_;
  size_t trimCheck_;
  size_t magic_;
  Chunk* smallBins_[(kSmallBins + 1) * 2];  // bin i is a pseudo-chunk whose links are entries 2i+2, 2i+3
  TreeChunk* treeBins_[kTreeBins];
  size_t footprint_;
  size_t maxFootprint_;
  uint32_t flags_;
  Segment segment_;

  friend constexpr size_t RegionAllocatorMinCapacity();
};

// Create refuses a block of this size or less: the allocator's state (padded as a
// chunk) and the top foot reserved at the end, plus the 15 bytes that can be lost
// rounding the end down to the alignment, so a 16-aligned block one byte larger
// still gets a top chunk of a whole aligned size.
constexpr size_t RegionAllocatorMinCapacity() {
  constexpr size_t kStateChunk =
      (sizeof(RegionAllocator) + RegionAllocator::kBlockOverhead + RegionAllocator::kAlignment - 1) &
      ~(RegionAllocator::kAlignment - 1);
  constexpr size_t kSegmentChunk =
      (sizeof(RegionAllocator::Segment) + RegionAllocator::kBlockOverhead + RegionAllocator::kAlignment - 1) &
      ~(RegionAllocator::kAlignment - 1);
  return kStateChunk + kSegmentChunk + RegionAllocator::kMinChunkSize + RegionAllocator::kAlignment - 1;
}

}  // namespace qon
