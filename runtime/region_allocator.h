#pragma once
// Boundary-tag allocator of variable-sized blocks over one caller-supplied block
// of memory (a heap region). Each chunk's head holds its size and whether it and
// the chunk before it are in use; a free chunk also repeats its size at its end,
// so a freed chunk merges with its free neighbours at once. Free chunks of small
// sizes wait in one list per exact size; larger ones in tree bins, each a trie
// keyed on the size's bits, walked for the best fit. The remainder of the last
// split is kept aside (the designated victim) for the next small request that no
// exact list answers; what was never handed out is the top chunk, and a fence
// closes the region. It lives entirely inside the block it manages, never asks
// anybody for more memory and takes no lock: the owning heap serialises every
// call. Freeing a bad pointer is not detected.
//
// Layout on this 64-bit build: 8-byte size fields, 16-byte aligned blocks, one
// size word of overhead per block in use (usable size = chunk size - 8), chunks of
// at least 32 bytes.
//
// In the sanitizer builds the allocator tells AddressSanitizer which bytes are
// whose: only the bytes a caller asked for are addressable. Chunk headers, free
// chunks, the allocator's own state and the rounding past each request are
// poisoned, so an overrun by one byte, a read of a freed block and a write into a
// neighbour's header are reported like those of malloc's blocks. Asking for a
// block's usable size (GetUsableSize) hands the rounding to the caller. The
// allocator's own code is built without the address checks (see the runtime's
// CMakeLists.txt); nothing else may read a chunk header directly.

#include <cstddef>
#include <cstdint>

#if defined(ZEMBROLIA_SANITIZE)
#define QON_REGION_POISONING 1
// The allocator's inline paths touch poisoned headers and free chunks.
#define QON_REGION_UNCHECKED __attribute__((no_sanitize_address))
#else
#define QON_REGION_POISONING 0
#define QON_REGION_UNCHECKED
#endif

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
  static constexpr size_t kPinuse = 1;     // head flag: the previous chunk is in use
  static constexpr size_t kCinuse = 2;     // head flag: this chunk is in use
  static constexpr size_t kFlagBits = 7;   // the head's low bits that are not size
  static constexpr size_t kMaxSmallRequest = 255 - (kAlignment - 1) - kBlockOverhead;  // largest small-bin request
  static constexpr size_t kMinLargeChunk = 256;                                         // smallest tree-bin chunk

  // Builds an allocator over [base, base + capacity), or null when the block is too
  // small (RegionAllocatorMinCapacity() bytes or less) or too large for a u32 region.
  // `locked` is ignored: the caller serialises.
  static RegionAllocator* Create(void* base, size_t capacity, bool locked);
  static void Destroy(RegionAllocator* allocator);  // releases nothing: the memory is the caller's

  void* Allocate(size_t n) {                         // null when the region cannot serve n
    size_t chunk;
    return Allocate(n, &chunk);
  }
#if QON_REGION_POISONING
  // Out of line in the sanitizer builds: they mark the block's bytes.
  void* Allocate(size_t n, size_t* chunkSize);
  void Free(void* p);
  static uint32_t GetUsableSize(const void* p);
  static uint32_t PeekUsableSize(const void* p);
#else
  // The same, also giving the block's chunk size (its usable size + kBlockOverhead).
  // The common cases are inline, so a caller's own fast path needs no call.
  [[gnu::always_inline]] inline void* Allocate(size_t n, size_t* chunkSize) { return AllocateFast(n, chunkSize); }
  [[gnu::always_inline]] inline void Free(void* p) { FreeFast(p); }  // null is ignored
  // 0 for null or a free chunk. Every usable byte is the caller's, the rounding
  // past its request included.
  static uint32_t GetUsableSize(const void* p) { return UsableSizeFromHead(p); }
  // The same number for the owner's accounting; it hands nothing to the caller.
  static uint32_t PeekUsableSize(const void* p) { return UsableSizeFromHead(p); }
#endif
  void* AllocateAligned(size_t alignment, size_t n); // alignment <= 16 is Allocate; else a power of two >= 32
  static constexpr size_t ChunkSizeForRequest(size_t n) {  // for n below kMaxRequest
    return n < kMinChunkSize - kBlockOverhead - 1 ? kMinChunkSize : (n + kBlockOverhead + kAlignment - 1) & ~(kAlignment - 1);
  }
  RegionStatistics GetStatistics() const;

  // Boundary tag of every chunk. A chunk in use: [prevFoot | head | user data ...].
  // prevFoot belongs to the previous chunk's user data while that chunk is in use,
  // and holds its size while it is free. head holds this chunk's size and two
  // flags: PINUSE (previous chunk in use) and CINUSE (this chunk in use). Free
  // chunks keep their size in the next chunk's prevFoot too, so that a free can
  // coalesce backwards.
  struct Chunk {
    size_t prevFoot;
    size_t head;  // GetUsableSize reads this word: keep it just before the user data
    Chunk* fd;
    Chunk* bk;
  };
  struct TreeChunk;  // free chunk of 256 bytes or more, filed in a tree bin

  static constexpr uint32_t kSmallBins = 32;
  static constexpr uint32_t kTreeBins = 32;

 private:
  RegionAllocator() = default;

  // The common cases of Allocate and Free (below), and the usable size from the
  // chunk's size word.
  [[gnu::always_inline]] QON_REGION_UNCHECKED inline void* AllocateFast(size_t n, size_t* chunkSize);
  [[gnu::always_inline]] QON_REGION_UNCHECKED inline void FreeFast(void* p);
  QON_REGION_UNCHECKED static uint32_t UsableSizeFromHead(const void* p) {
    if (p == nullptr) return 0;
    const size_t head = static_cast<const size_t*>(p)[-1];  // the chunk's size word, with its in-use bit 2
    return (head & 2) != 0 ? static_cast<uint32_t>((head & ~size_t{7}) - kBlockOverhead) : 0;
  }
  // Everything the inline paths leave: the whole search and the merging frees.
  [[gnu::noinline]] void* AllocateSlow(size_t n);
  [[gnu::noinline]] void FreeSlow(void* p);
  void* AllocateFromTreeSmall(size_t nb);
  void* AllocateFromTreeLarge(size_t nb);
  void InsertChunk(Chunk* p, size_t size);
  QON_REGION_UNCHECKED void InsertSmallChunk(Chunk* p, size_t size) {
    const uint32_t i = static_cast<uint32_t>(size >> 3);
    Chunk* bin = SmallBinAt(i);
    Chunk* forward = bin;
    if ((smallMap_ & (1u << i)) == 0) {
      smallMap_ |= 1u << i;
    } else {
      forward = bin->fd;
    }
    bin->fd = p;
    forward->bk = p;
    p->fd = forward;
    p->bk = bin;
  }
  void UnlinkSmallChunk(Chunk* p, size_t size);
  void InsertLargeChunk(TreeChunk* x, size_t size);
  void UnlinkLargeChunk(TreeChunk* x);
  void UnlinkChunk(Chunk* p, size_t size);
  void ReplaceDesignatedVictim(Chunk* p, size_t size);
  QON_REGION_UNCHECKED Chunk* SmallBinAt(uint32_t index) {
    // The bin's pseudo-chunk overlaps its neighbours; only its fd and bk are used.
    return reinterpret_cast<Chunk*>(&smallBins_[index << 1]);
  }
  QON_REGION_UNCHECKED TreeChunk** TreeBinAt(uint32_t index) { return &treeBins_[index]; }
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

// The common cases of Allocate and Free, exactly as the full paths take them: an
// exact small-bin hit, or a cut from the designated victim or the top chunk while
// no other bin could serve first; a free whose neighbours are in use (a small
// chunk goes to its bin) or whose next chunk is the top chunk. The rest goes to
// the full paths, which decide everything again.
inline void* RegionAllocator::AllocateFast(size_t bytes, size_t* chunkSize) {
  size_t nb;
  if (bytes <= kMaxSmallRequest) {
    nb = ChunkSizeForRequest(bytes);
    uint32_t index = static_cast<uint32_t>(nb >> 3);
    const uint32_t smallBits = smallMap_ >> index;
    if ((smallBits & 0x3u) != 0) {
      // Exact fit, or the next bin up (whose chunk is too small to split).
      index += ~smallBits & 1;
      Chunk* bin = SmallBinAt(index);
      Chunk* p = bin->fd;
      Chunk* forward = p->fd;
      if (bin == forward) {
        smallMap_ &= ~(1u << index);
      } else {
        bin->fd = forward;
        forward->bk = bin;
      }
      const size_t size = size_t{index} << 3;
      p->head = size | kPinuse | kCinuse;
      reinterpret_cast<Chunk*>(reinterpret_cast<char*>(p) + size)->head |= kPinuse;
      *chunkSize = size;
      return &p->fd;
    }
    if (nb > dvSize_ && (smallBits | treeMap_) != 0) goto slow;
  } else {
    if (bytes >= kMaxRequest || treeMap_ != 0) goto slow;
    nb = ChunkSizeForRequest(bytes);
  }
  if (nb <= dvSize_) {
    const size_t remainderSize = dvSize_ - nb;
    if (remainderSize < kMinChunkSize) goto slow;
    Chunk* p = dv_;
    Chunk* remainder = dv_ = reinterpret_cast<Chunk*>(reinterpret_cast<char*>(p) + nb);
    dvSize_ = remainderSize;
    remainder->head = remainderSize | kPinuse;
    reinterpret_cast<Chunk*>(reinterpret_cast<char*>(remainder) + remainderSize)->prevFoot = remainderSize;
    p->head = nb | kPinuse | kCinuse;
    *chunkSize = nb;
    return &p->fd;
  }
  if (nb < topSize_) {
    // The top chunk always keeps at least one byte, so the fence stays in place.
    const size_t remainderSize = topSize_ -= nb;
    Chunk* p = top_;
    Chunk* remainder = top_ = reinterpret_cast<Chunk*>(reinterpret_cast<char*>(p) + nb);
    remainder->head = remainderSize | kPinuse;
    p->head = nb | kPinuse | kCinuse;
    *chunkSize = nb;
    return &p->fd;
  }
slow:
  void* mem = AllocateSlow(bytes);
  *chunkSize = mem != nullptr ? static_cast<const size_t*>(mem)[-1] & ~kFlagBits : 0;
  return mem;
}

inline void RegionAllocator::FreeFast(void* mem) {
  if (mem == nullptr) return;
  Chunk* p = reinterpret_cast<Chunk*>(static_cast<char*>(mem) - 2 * sizeof(size_t));
  const size_t head = p->head;
  const size_t size = head & ~kFlagBits;
  Chunk* next = reinterpret_cast<Chunk*>(reinterpret_cast<char*>(p) + size);
  if ((head & kPinuse) != 0) {
    const size_t nextHead = next->head;
    if ((nextHead & kCinuse) != 0) {
      if (size < kMinLargeChunk) {
        next->head = nextHead & ~kPinuse;
        p->head = size | kPinuse;
        next->prevFoot = size;
        InsertSmallChunk(p, size);
        return;
      }
    } else if (next == top_) {
      // p was in use, so it is not the designated victim.
      const size_t topSize = topSize_ += size;
      top_ = p;
      p->head = topSize | kPinuse;
      // Nothing can be handed back to anybody; a trim attempt only resets the check.
      if (topSize > trimCheck_) trimCheck_ = ~size_t{0};
      return;
    }
  }
  FreeSlow(mem);
}

}  // namespace qon
