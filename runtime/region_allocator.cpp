#include "runtime/region_allocator.h"

#include <cstring>

#if QON_REGION_POISONING
#include <sanitizer/asan_interface.h>
#endif

// Sections: chunk layout and size arithmetic; sanitizer marks; bins; Create;
// Allocate; AllocateAligned; Free; statistics.

namespace qon {

struct RegionAllocator::TreeChunk {
  size_t prevFoot;
  size_t head;
  TreeChunk* fd;
  TreeChunk* bk;
  TreeChunk* child[2];
  TreeChunk* parent;  // null for a chunk that hangs in a same-size ring off a tree node
  uint32_t index;
};

namespace {

using Chunk = RegionAllocator::Chunk;
using TreeChunk = RegionAllocator::TreeChunk;

constexpr size_t kSizeTBits = sizeof(size_t) * 8;
constexpr size_t kAlignMask = RegionAllocator::kAlignment - 1;
constexpr size_t kMinChunk = RegionAllocator::kMinChunkSize;
constexpr size_t kOverhead = RegionAllocator::kBlockOverhead;
constexpr size_t kMinRequest = kMinChunk - kOverhead - 1;
constexpr size_t kPinuse = 1;
constexpr size_t kCinuse = 2;
constexpr size_t kInuseBits = kPinuse | kCinuse;
constexpr size_t kFlagBits = 7;
static_assert(kPinuse == RegionAllocator::kPinuse && kCinuse == RegionAllocator::kCinuse &&
              kFlagBits == RegionAllocator::kFlagBits);
constexpr size_t kFencepostHead = kInuseBits | sizeof(size_t);

constexpr uint32_t kSmallBinShift = 3;
constexpr uint32_t kTreeBinShift = 8;
constexpr size_t kMinLargeSize = size_t{1} << kTreeBinShift;
constexpr size_t kMaxSmallSize = kMinLargeSize - 1;
constexpr size_t kMaxSmallRequest = kMaxSmallSize - kAlignMask - kOverhead;
static_assert(kMaxSmallRequest == RegionAllocator::kMaxSmallRequest && kMinLargeSize == RegionAllocator::kMinLargeChunk);
constexpr uint32_t kExternSegment = 8;   // the segment is the caller's memory
constexpr uint32_t kNonContiguous = 4;

static_assert(sizeof(Chunk) == kMinChunk, "a free chunk must fit its links");
static_assert(sizeof(TreeChunk) <= kMinLargeSize, "a tree chunk must fit its links");

constexpr size_t PadRequest(size_t n) { return (n + kOverhead + kAlignMask) & ~kAlignMask; }
// Reserved after the top chunk: room for a segment record and a minimum chunk.
constexpr size_t TopFootSize() { return RegionAllocatorMinCapacity() - kAlignMask - PadRequest(sizeof(RegionAllocator)); }
constexpr size_t RequestToSize(size_t n) { return n < kMinRequest ? kMinChunk : PadRequest(n); }

inline void* ChunkToMem(Chunk* p) { return reinterpret_cast<char*>(p) + 2 * sizeof(size_t); }
inline Chunk* MemToChunk(const void* mem) {
  return reinterpret_cast<Chunk*>(const_cast<char*>(static_cast<const char*>(mem)) - 2 * sizeof(size_t));
}
inline size_t AlignOffset(const void* a) {
  const size_t address = reinterpret_cast<size_t>(a);
  return (address & kAlignMask) == 0 ? 0 : ((RegionAllocator::kAlignment - (address & kAlignMask)) & kAlignMask);
}
inline Chunk* AlignAsChunk(char* a) { return reinterpret_cast<Chunk*>(a + AlignOffset(a + 2 * sizeof(size_t))); }

inline size_t ChunkSize(const Chunk* p) { return p->head & ~kFlagBits; }
inline bool Cinuse(const Chunk* p) { return (p->head & kCinuse) != 0; }
inline bool Pinuse(const Chunk* p) { return (p->head & kPinuse) != 0; }
inline Chunk* PlusOffset(void* p, size_t s) { return reinterpret_cast<Chunk*>(static_cast<char*>(p) + s); }
inline Chunk* MinusOffset(void* p, size_t s) { return reinterpret_cast<Chunk*>(static_cast<char*>(p) - s); }
inline Chunk* NextChunk(Chunk* p) { return PlusOffset(p, ChunkSize(p)); }

inline void SetFoot(Chunk* p, size_t s) { PlusOffset(p, s)->prevFoot = s; }
inline void SetSizeAndPinuseOfFreeChunk(Chunk* p, size_t s) {
  p->head = s | kPinuse;
  SetFoot(p, s);
}
inline void SetFreeWithPinuse(Chunk* p, size_t s, Chunk* next) {
  next->head &= ~kPinuse;
  SetSizeAndPinuseOfFreeChunk(p, s);
}
inline void SetInuse(Chunk* p, size_t s) {
  p->head = (p->head & kPinuse) | s | kCinuse;
  PlusOffset(p, s)->head |= kPinuse;
}
inline void SetInuseAndPinuse(Chunk* p, size_t s) {
  p->head = s | kPinuse | kCinuse;
  PlusOffset(p, s)->head |= kPinuse;
}
inline void SetSizeAndPinuseOfInuseChunk(Chunk* p, size_t s) { p->head = s | kPinuse | kCinuse; }

inline bool IsSmall(size_t s) { return (s >> kSmallBinShift) < RegionAllocator::kSmallBins; }
inline uint32_t SmallIndex(size_t s) { return static_cast<uint32_t>(s >> kSmallBinShift); }
inline size_t SmallIndexToSize(uint32_t i) { return size_t{i} << kSmallBinShift; }

inline uint32_t IndexToBit(uint32_t i) { return 1u << i; }
inline uint32_t LeastBit(uint32_t x) { return x & (0u - x); }
inline uint32_t LeftBits(uint32_t x) { return (x << 1) | (0u - (x << 1)); }
inline uint32_t BitToIndex(uint32_t bit) { return static_cast<uint32_t>(__builtin_ctz(bit)); }

inline uint32_t ComputeTreeIndex(size_t s) {
  const size_t x = s >> kTreeBinShift;
  if (x == 0) return 0;
  if (x > 0xFFFF) return RegionAllocator::kTreeBins - 1;
  const uint32_t k = 31 - static_cast<uint32_t>(__builtin_clz(static_cast<uint32_t>(x)));
  return (k << 1) + static_cast<uint32_t>((s >> (k + (kTreeBinShift - 1))) & 1);
}
inline uint32_t LeftShiftForTreeIndex(uint32_t i) {
  return i == RegionAllocator::kTreeBins - 1 ? 0
                                             : static_cast<uint32_t>((kSizeTBits - 1) - ((i >> 1) + kTreeBinShift - 2));
}
inline TreeChunk* LeftmostChild(TreeChunk* t) { return t->child[0] != nullptr ? t->child[0] : t->child[1]; }

// ---- sanitizer marks -----------------------------------------------------------

// What the sanitizer builds keep true: the only addressable bytes of a region are
// the requested bytes of its live blocks (and the rounding of those whose usable
// size was asked for). Elsewhere these do nothing.
#if QON_REGION_POISONING
// The interface's own calls: its ASAN_* macros are empty in a file built
// without the address checks, as this one is.
void Poison(const void* at, size_t size) { __asan_poison_memory_region(at, size); }
void Unpoison(const void* at, size_t size) { __asan_unpoison_memory_region(at, size); }
#else
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif

}  // namespace

// ---- bins -------------------------------------------------------------------

void RegionAllocator::UnlinkSmallChunk(Chunk* p, size_t size) {
  Chunk* forward = p->fd;
  Chunk* back = p->bk;
  if (forward == back) smallMap_ &= ~IndexToBit(SmallIndex(size));
  forward->bk = back;
  back->fd = forward;
}

void RegionAllocator::InsertLargeChunk(TreeChunk* x, size_t size) {
  const uint32_t i = ComputeTreeIndex(size);
  TreeChunk** bin = TreeBinAt(i);
  x->index = i;
  x->child[0] = x->child[1] = nullptr;
  if ((treeMap_ & IndexToBit(i)) == 0) {
    treeMap_ |= IndexToBit(i);
    *bin = x;
    x->parent = reinterpret_cast<TreeChunk*>(bin);  // a root's parent is its bin slot
    x->fd = x->bk = x;
    return;
  }
  TreeChunk* t = *bin;
  size_t k = size << LeftShiftForTreeIndex(i);
  for (;;) {
    if (ChunkSize(reinterpret_cast<Chunk*>(t)) != size) {
      TreeChunk** c = &t->child[(k >> (kSizeTBits - 1)) & 1];
      k <<= 1;
      if (*c != nullptr) {
        t = *c;
      } else {
        *c = x;
        x->parent = t;
        x->fd = x->bk = x;
        return;
      }
    } else {
      TreeChunk* forward = t->fd;
      t->fd = forward->bk = x;
      x->fd = forward;
      x->bk = t;
      x->parent = nullptr;
      return;
    }
  }
}

void RegionAllocator::UnlinkLargeChunk(TreeChunk* x) {
  TreeChunk* xp = x->parent;
  TreeChunk* r;
  if (x->bk != x) {
    TreeChunk* forward = x->fd;
    r = x->bk;
    forward->bk = r;
    r->fd = forward;
  } else {
    TreeChunk** rp;
    if (((r = *(rp = &x->child[1])) != nullptr) || ((r = *(rp = &x->child[0])) != nullptr)) {
      TreeChunk** cp;
      while ((*(cp = &r->child[1]) != nullptr) || (*(cp = &r->child[0]) != nullptr)) {
        r = *(rp = cp);
      }
      *rp = nullptr;
    }
  }
  if (xp == nullptr) return;
  TreeChunk** bin = TreeBinAt(x->index);
  if (x == *bin) {
    if ((*bin = r) == nullptr) treeMap_ &= ~IndexToBit(x->index);
  } else if (xp->child[0] == x) {
    xp->child[0] = r;
  } else {
    xp->child[1] = r;
  }
  if (r != nullptr) {
    r->parent = xp;
    TreeChunk* c0 = x->child[0];
    if (c0 != nullptr) {
      r->child[0] = c0;
      c0->parent = r;
    }
    TreeChunk* c1 = x->child[1];
    if (c1 != nullptr) {
      r->child[1] = c1;
      c1->parent = r;
    }
  }
}

void RegionAllocator::InsertChunk(Chunk* p, size_t size) {
  if (IsSmall(size)) {
    InsertSmallChunk(p, size);
  } else {
    InsertLargeChunk(reinterpret_cast<TreeChunk*>(p), size);
  }
}

void RegionAllocator::UnlinkChunk(Chunk* p, size_t size) {
  if (IsSmall(size)) {
    UnlinkSmallChunk(p, size);
  } else {
    UnlinkLargeChunk(reinterpret_cast<TreeChunk*>(p));
  }
}

// The designated victim is the remainder of the last split; small requests that
// miss their exact bin carve it first, which keeps runs of allocations together.
void RegionAllocator::ReplaceDesignatedVictim(Chunk* p, size_t size) {
  if (dvSize_ != 0) InsertChunk(dv_, dvSize_);
  dvSize_ = size;
  dv_ = p;
}

void RegionAllocator::InitializeTop(Chunk* p, size_t size) {
  const size_t offset = AlignOffset(ChunkToMem(p));
  p = PlusOffset(p, offset);
  size -= offset;
  top_ = p;
  topSize_ = size;
  p->head = size | kPinuse;
  // The fence: a fake header after the top chunk that no walk steps past.
  PlusOffset(p, size)->head = TopFootSize();
  trimCheck_ = kTrimThreshold;
}

// ---- Create / Destroy -----------------------------------------------------

RegionAllocator* RegionAllocator::Create(void* base, size_t capacity, bool /*locked*/) {
  const size_t stateSize = PadRequest(sizeof(RegionAllocator));
  if (base == nullptr || capacity <= RegionAllocatorMinCapacity()) return nullptr;
  if (capacity >= size_t{0xFFFFFFFFu} - (RegionAllocatorMinCapacity() + 65536)) return nullptr;
  char* tbase = static_cast<char*>(base);
  // Earlier marks on this memory (an allocator made here before) are stale.
  Unpoison(tbase, capacity);
  Chunk* stateChunk = AlignAsChunk(tbase);
  Chunk* first = PlusOffset(stateChunk, stateSize);
  // Chunk sizes are whole multiples of the alignment, so the top chunk ends on an
  // aligned address; a few bytes past it may stay unused.
  char* end = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(tbase + capacity) & ~uintptr_t{kAlignMask});
  if (end < reinterpret_cast<char*>(first) + TopFootSize() + RegionAllocator::kAlignment) return nullptr;
  auto* m = static_cast<RegionAllocator*>(ChunkToMem(stateChunk));
  std::memset(static_cast<void*>(m), 0, sizeof(RegionAllocator));
  stateChunk->head = stateSize | kPinuse | kCinuse;
  m->segment_.base = m->leastAddress_ = tbase;
  m->segment_.size = m->footprint_ = m->maxFootprint_ = capacity;
  m->segment_.flags = kExternSegment;
  m->magic_ = kMagic;
  m->flags_ = kNonContiguous;
  for (uint32_t i = 0; i < kSmallBins; ++i) {
    Chunk* bin = m->SmallBinAt(i);
    bin->fd = bin->bk = bin;
  }
  m->InitializeTop(first, static_cast<size_t>(end - reinterpret_cast<char*>(first)) - TopFootSize());
  Poison(tbase, capacity);  // no block exists yet
  return m;
}

// The memory goes back to its owner unmarked: whoever has it next marks it anew.
void RegionAllocator::Destroy(RegionAllocator* allocator) {
  if (allocator != nullptr) Unpoison(allocator->segment_.base, allocator->segment_.size);
}

// ---- Allocate ---------------------------------------------------------------

// Smallest tree chunk for a small request that no small bin could serve.
void* RegionAllocator::AllocateFromTreeSmall(size_t nb) {
  const uint32_t i = BitToIndex(LeastBit(treeMap_));
  TreeChunk* v = *TreeBinAt(i);
  TreeChunk* t = v;
  size_t remainderSize = ChunkSize(reinterpret_cast<Chunk*>(t)) - nb;
  while ((t = LeftmostChild(t)) != nullptr) {
    const size_t rest = ChunkSize(reinterpret_cast<Chunk*>(t)) - nb;
    if (rest < remainderSize) {
      remainderSize = rest;
      v = t;
    }
  }
  Chunk* vc = reinterpret_cast<Chunk*>(v);
  Chunk* remainder = PlusOffset(vc, nb);
  UnlinkLargeChunk(v);
  if (remainderSize < kMinChunk) {
    SetInuseAndPinuse(vc, remainderSize + nb);
  } else {
    SetSizeAndPinuseOfInuseChunk(vc, nb);
    SetSizeAndPinuseOfFreeChunk(remainder, remainderSize);
    ReplaceDesignatedVictim(remainder, remainderSize);
  }
  return ChunkToMem(vc);
}

// Best fit among the tree bins for a large request; null when the designated
// victim fits at least as well (the caller then uses it) or nothing fits.
void* RegionAllocator::AllocateFromTreeLarge(size_t nb) {
  TreeChunk* v = nullptr;
  size_t remainderSize = 0 - nb;
  const uint32_t index = ComputeTreeIndex(nb);
  TreeChunk* t = *TreeBinAt(index);
  if (t != nullptr) {
    // Walk the trie along nb's bits, remembering the deepest untaken right subtree.
    size_t sizeBits = nb << LeftShiftForTreeIndex(index);
    TreeChunk* rightSubtree = nullptr;
    for (;;) {
      const size_t rest = ChunkSize(reinterpret_cast<Chunk*>(t)) - nb;
      if (rest < remainderSize) {
        v = t;
        if ((remainderSize = rest) == 0) break;
      }
      TreeChunk* right = t->child[1];
      t = t->child[(sizeBits >> (kSizeTBits - 1)) & 1];
      if (right != nullptr && right != t) rightSubtree = right;
      if (t == nullptr) {
        t = rightSubtree;
        break;
      }
      sizeBits <<= 1;
    }
  }
  if (t == nullptr && v == nullptr) {
    const uint32_t leftBits = LeftBits(IndexToBit(index)) & treeMap_;
    if (leftBits != 0) t = *TreeBinAt(BitToIndex(LeastBit(leftBits)));
  }
  while (t != nullptr) {
    const size_t rest = ChunkSize(reinterpret_cast<Chunk*>(t)) - nb;
    if (rest < remainderSize) {
      remainderSize = rest;
      v = t;
    }
    t = LeftmostChild(t);
  }
  if (v == nullptr || remainderSize >= dvSize_ - nb) return nullptr;
  Chunk* vc = reinterpret_cast<Chunk*>(v);
  Chunk* remainder = PlusOffset(vc, nb);
  UnlinkLargeChunk(v);
  if (remainderSize < kMinChunk) {
    SetInuseAndPinuse(vc, remainderSize + nb);
  } else {
    SetSizeAndPinuseOfInuseChunk(vc, nb);
    SetSizeAndPinuseOfFreeChunk(remainder, remainderSize);
    InsertChunk(remainder, remainderSize);
  }
  return ChunkToMem(vc);
}

void* RegionAllocator::AllocateSlow(size_t bytes) {
  size_t nb;
  if (bytes <= kMaxSmallRequest) {
    nb = RequestToSize(bytes);
    uint32_t index = SmallIndex(nb);
    // The inline path has taken an exact fit and the bin above it: both are empty here.
    const uint32_t smallBits = smallMap_ >> index;
    if (nb > dvSize_) {
      if (smallBits != 0) {
        // Split the chunk of the next non-empty small bin; the rest becomes the victim.
        const uint32_t leftBits = (smallBits << index) & LeftBits(IndexToBit(index));
        const uint32_t i = BitToIndex(LeastBit(leftBits));
        Chunk* bin = SmallBinAt(i);
        Chunk* p = bin->fd;
        Chunk* forward = p->fd;
        if (bin == forward) {
          smallMap_ &= ~IndexToBit(i);
        } else {
          bin->fd = forward;
          forward->bk = bin;
        }
        const size_t remainderSize = SmallIndexToSize(i) - nb;
        if (remainderSize < kMinChunk) {
          SetInuseAndPinuse(p, SmallIndexToSize(i));
        } else {
          SetSizeAndPinuseOfInuseChunk(p, nb);
          Chunk* remainder = PlusOffset(p, nb);
          SetSizeAndPinuseOfFreeChunk(remainder, remainderSize);
          ReplaceDesignatedVictim(remainder, remainderSize);
        }
        return ChunkToMem(p);
      }
      if (treeMap_ != 0) return AllocateFromTreeSmall(nb);
    }
  } else if (bytes >= kMaxRequest) {
    return nullptr;
  } else {
    nb = PadRequest(bytes);
    if (treeMap_ != 0) {
      void* mem = AllocateFromTreeLarge(nb);
      if (mem != nullptr) return mem;
    }
  }

  if (nb <= dvSize_) {
    const size_t remainderSize = dvSize_ - nb;
    Chunk* p = dv_;
    if (remainderSize >= kMinChunk) {
      Chunk* remainder = dv_ = PlusOffset(p, nb);
      dvSize_ = remainderSize;
      SetSizeAndPinuseOfFreeChunk(remainder, remainderSize);
      SetSizeAndPinuseOfInuseChunk(p, nb);
    } else {
      const size_t whole = dvSize_;
      dvSize_ = 0;
      dv_ = nullptr;
      SetInuseAndPinuse(p, whole);
    }
    return ChunkToMem(p);
  }
  if (nb < topSize_) {
    // The top chunk always keeps at least one byte, so the fence stays in place.
    const size_t remainderSize = topSize_ -= nb;
    Chunk* p = top_;
    Chunk* remainder = top_ = PlusOffset(p, nb);
    remainder->head = remainderSize | kPinuse;
    SetSizeAndPinuseOfInuseChunk(p, nb);
    return ChunkToMem(p);
  }
  return nullptr;  // the region never grows
}

// ---- AllocateAligned ----------------------------------------------------------

void* RegionAllocator::AllocateAligned(size_t alignment, size_t bytes) {
  if (alignment <= kAlignment) return Allocate(bytes);
  if (alignment < kMinChunk) alignment = kMinChunk;
  if ((alignment & (alignment - 1)) != 0) {
    size_t a = kAlignment << 1;
    while (a < alignment) a <<= 1;
    alignment = a;
  }
  if (bytes >= kMaxRequest - alignment) return nullptr;
  const size_t nb = RequestToSize(bytes);
  // Room for the block, a whole alignment step and a leading chunk to free.
  const size_t request = nb + alignment + kMinChunk - kOverhead;
  char* mem = static_cast<char*>(Allocate(request));
  if (mem == nullptr) return nullptr;
  void* leader = nullptr;
  void* trailer = nullptr;
  Chunk* p = MemToChunk(mem);
  if (reinterpret_cast<size_t>(mem) % alignment != 0) {
    char* aligned = reinterpret_cast<char*>(
        MemToChunk(reinterpret_cast<char*>((reinterpret_cast<size_t>(mem) + alignment - 1) & (0 - alignment))));
    // The leading gap must be a chunk of its own to be freed; if it is too small,
    // step one alignment further.
    char* position = static_cast<size_t>(aligned - reinterpret_cast<char*>(p)) >= kMinChunk ? aligned
                                                                                            : aligned + alignment;
    Chunk* newP = reinterpret_cast<Chunk*>(position);
    const size_t leadSize = static_cast<size_t>(position - reinterpret_cast<char*>(p));
    const size_t newSize = ChunkSize(p) - leadSize;
    SetInuse(newP, newSize);
    SetInuse(p, leadSize);
    leader = ChunkToMem(p);
    p = newP;
  }
  const size_t size = ChunkSize(p);
  if (size > nb + kMinChunk) {
    const size_t remainderSize = size - nb;
    Chunk* remainder = PlusOffset(p, nb);
    SetInuse(p, nb);
    SetInuse(remainder, remainderSize);
    trailer = ChunkToMem(remainder);
  }
  if (leader != nullptr) Free(leader);
  if (trailer != nullptr) Free(trailer);
  // The inner Allocate made all of [mem, mem + request) addressable, the new
  // headers inside it included: only the aligned block's own bytes stay so.
  Poison(mem, request);
  Unpoison(ChunkToMem(p), bytes);
  return ChunkToMem(p);
}

// ---- Free -------------------------------------------------------------------

#if QON_REGION_POISONING
void* RegionAllocator::Allocate(size_t bytes, size_t* chunkSize) {
  void* mem = AllocateFast(bytes, chunkSize);
  if (mem != nullptr) Unpoison(mem, bytes);
  return mem;
}

void RegionAllocator::Free(void* mem) {
  if (mem == nullptr) return;
  // A free chunk has no usable size: freeing it twice marks nothing.
  const size_t usable = UsableSizeFromHead(mem);
  FreeFast(mem);
  Poison(mem, usable);
}

uint32_t RegionAllocator::GetUsableSize(const void* p) {
  const uint32_t usable = UsableSizeFromHead(p);
  Unpoison(p, usable);
  return usable;
}

uint32_t RegionAllocator::PeekUsableSize(const void* p) { return UsableSizeFromHead(p); }
#endif

void RegionAllocator::FreeSlow(void* mem) {
  Chunk* p = MemToChunk(mem);
  size_t size = ChunkSize(p);
  Chunk* next = PlusOffset(p, size);
  if (!Pinuse(p)) {
    const size_t previousSize = p->prevFoot;
    Chunk* previous = MinusOffset(p, previousSize);
    size += previousSize;
    p = previous;
    if (p != dv_) {
      UnlinkChunk(p, previousSize);
    } else if ((next->head & kInuseBits) == kInuseBits) {
      dvSize_ = size;
      SetFreeWithPinuse(p, size, next);
      return;
    }
  }
  if (!Cinuse(next)) {
    if (next == top_) {
      const size_t topSize = topSize_ += size;
      top_ = p;
      p->head = topSize | kPinuse;
      if (p == dv_) {
        dv_ = nullptr;
        dvSize_ = 0;
      }
      // Nothing can be handed back to anybody; a trim attempt only resets the check.
      if (topSize > trimCheck_) trimCheck_ = ~size_t{0};
      return;
    }
    if (next == dv_) {
      const size_t dvSize = dvSize_ += size;
      dv_ = p;
      SetSizeAndPinuseOfFreeChunk(p, dvSize);
      return;
    }
    const size_t nextSize = ChunkSize(next);
    size += nextSize;
    UnlinkChunk(next, nextSize);
    SetSizeAndPinuseOfFreeChunk(p, size);
    if (p == dv_) {
      dvSize_ = size;
      return;
    }
  } else {
    SetFreeWithPinuse(p, size, next);
  }
  InsertChunk(p, size);
}

// ---- statistics ---------------------------------------------------------------

RegionStatistics RegionAllocator::GetStatistics() const {
  const size_t topFoot = TopFootSize();
  size_t freeChunks = 1;  // the top chunk
  size_t freeBytes = topSize_ + topFoot;
  size_t sum = freeBytes;
  size_t largest = topSize_;
  const char* segmentEnd = segment_.base + segment_.size;
  Chunk* q = AlignAsChunk(segment_.base);
  while (reinterpret_cast<char*>(q) >= segment_.base && reinterpret_cast<char*>(q) < segmentEnd && q != top_ &&
         q->head != kFencepostHead) {
    const size_t size = ChunkSize(q);
    sum += size;
    if (!Cinuse(q)) {
      freeBytes += size;
      ++freeChunks;
      if (size > largest) largest = size;
    }
    q = NextChunk(q);
  }
  RegionStatistics s{};
  s.totalChunkBytes = static_cast<uint32_t>(sum);
  s.freeChunks = static_cast<uint32_t>(freeChunks);
  s.unwalkedBytes = static_cast<uint32_t>(footprint_ - sum);
  s.maxFootprint = static_cast<uint32_t>(maxFootprint_);
  s.largestFreeChunk = static_cast<uint32_t>(largest);
  s.bytesInUse = static_cast<uint32_t>(footprint_ - freeBytes);
  s.freeBytes = static_cast<uint32_t>(freeBytes);
  s.topChunkBytes = static_cast<uint32_t>(topSize_);
  return s;
}

}  // namespace qon
