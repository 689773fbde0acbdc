#pragma once
// A named pool of memory made of up to 32 regions, each one contiguous block run
// by its own region allocator. A heap takes its region memory from its parent;
// the root, the system heap, takes it from virtual memory. Every initialised heap
// with a parent is linked into the memory manager's list of all heaps, which is
// how a freed block finds the heap that owns it.
//
// Locking: every operation that touches the region table or an allocator holds
// the heap's recursive lock (unless the heap was created with non-zero flags).
// A child calls into its parent while holding its own lock: child first, then
// parent. Contains and the size sums read the table without the lock.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/alloc_options.h"
#include "runtime/heap_lock.h"
#include "runtime/region_allocator.h"

namespace qon {

class MemoryManager;

struct HeapRegion {
  char* base = nullptr;
  uint32_t size = 0;             // real size of the region memory (at least what was asked for)
  uint32_t free = 0;             // bytes not charged to live blocks; each block costs usable size + kBlockCharge
  uint32_t liveBlocks = 0;
  uint32_t allocationCount = 0;  // starts at 1, one more per allocation, never decremented
  AllocOptions options;
  RegionAllocator* allocator = nullptr;
  bool growable = false;         // when full, the heap may add further regions like it
};

class Heap {
 public:
  static constexpr uint32_t kMaxRegions = 32;
  static constexpr uint32_t kBlockCharge = 8;        // charged per block on top of its usable size
  static constexpr uint32_t kGrowthSlack = 1024;     // a grown region holds at least request + this

  Heap();
  virtual ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Releases everything first when already initialised. With size > 0 adds one
  // fixed (not growable) region of that size with the default options and returns
  // whether that worked. manager null = the process memory manager.
  bool Initialize(const char* name, uint32_t size, uint32_t flags, Heap* parent, MemoryManager* manager = nullptr);
  bool InitializeNoRegion(const char* name, uint32_t flags, Heap* parent, MemoryManager* manager = nullptr);

  virtual void Shutdown();                                              // regions back to the parent, unlinked
  // Final: a subclass changes what they do through DoAllocate and DoFree, and calls
  // through a Heap pointer need no virtual dispatch.
  virtual void* Allocate(size_t size, const AllocOptions& options) final;  // block or null
  void* Allocate(size_t size) { return Allocate(size, AllocOptions::Default()); }
  virtual void Free(void* p) final;                                     // null, foreign or uninitialised: nothing
  virtual uint32_t GetUsableSize(const void* p);                        // 0 for null or foreign pointers
  virtual void ReleaseAll();                                            // every live block becomes invalid
  virtual bool AddRegion(uint32_t size, const AllocOptions& options, bool growable);  // false if one already matches
  virtual const HeapRegion& GetRegion(uint32_t index) const;
  virtual uint32_t GetRegionCount() const;
  virtual uint32_t GetMaxRegions() const { return kMaxRegions; }
  virtual uint32_t GetSize(const AllocOptions& options);               // sizes of matching regions (saturates)
  virtual uint32_t GetTotalSize();
  virtual uint32_t GetFree(const AllocOptions& options);
  virtual uint32_t GetTotalFree();
  virtual uint32_t GetLargestFreeBlock(uint32_t region);
  virtual bool Contains(const void* p) const;                           // no lock

  // Lock-free owner check for the free fast path: the region of this heap
  // that holds p, provided p lies in no region that a child heap carved out of
  // this heap's blocks; null when p is elsewhere or the answer is not certain.
  const HeapRegion* FindOwnRegion(const void* p) const;
  // The same check, also giving the span around p that holds no child region:
  // every block in [begin, end) is this heap's own for as long as
  // GetChildRegionSequence() still returns `sequence` and the regions stay.
  struct OwnSpan {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    uint32_t sequence = 0;
  };
  const HeapRegion* FindOwnSpan(const void* p, OwnSpan* span) const;
  uint32_t GetChildRegionSequence() const { return childRegionSequence_.load(std::memory_order_acquire); }

  const char* GetName() const { return name_; }
  Heap* GetParent() const { return parent_; }
  Heap* GetNext() const { return next_; }
  Heap* GetPrevious() const { return previous_; }
  void SetNext(Heap* heap) { next_ = heap; }
  void SetPrevious(Heap* heap) { previous_ = heap; }
  bool IsInitialized() const { return initialized_; }
  MemoryManager* GetManager() const { return manager_; }

  void Lock() {
    if (flags_ == 0) lock_.Enter();
  }
  void Unlock() {
    if (flags_ == 0) lock_.Leave();
  }

 protected:
  // The work behind Allocate and Free. A heap of one matching region is served by
  // Allocate itself, and blocks of the first region are freed by Free itself, in
  // the same way; an override sees the rest (no match, a full region, growth).
  virtual void* DoAllocate(size_t size, const AllocOptions& options);
  virtual void DoFree(void* p);
  virtual uint32_t DoGetUsableSize(const void* p);
  virtual void* AcquireRegionMemory(uint32_t size, const AllocOptions& options);  // parent's Allocate
  virtual void ReleaseRegionMemory(void* base, const AllocOptions& options);      // parent's Free
  virtual uint32_t GetRegionMemorySize(void* base, const AllocOptions& options);  // parent's usable size
  virtual void MarkShutDown();
  virtual void DoReleaseAll();
  virtual bool DoAddRegion(uint32_t size, const AllocOptions& options, bool growable);
  // Size of the region added when the growable `candidate` is full and `request`
  // bytes are wanted.
  virtual uint32_t GetGrowthSize(const HeapRegion& candidate, size_t request) const;

  HeapRegion* FindRegion(const void* p);  // region whose range holds p, or null
  // A block of `region` just handed out is charged to it; one of its blocks is freed
  // and its charge returned (a block that is already free changes nothing).
  static void Charge(HeapRegion& region, const void* block) {
    ChargeChunk(region, RegionAllocator::PeekUsableSize(block) + RegionAllocator::kBlockOverhead);
  }
  static void ChargeChunk(HeapRegion& region, size_t chunkSize) {  // the block's chunk size, as its allocator gave it
    ++region.liveBlocks;
    ++region.allocationCount;
    region.free -= static_cast<uint32_t>(chunkSize - RegionAllocator::kBlockOverhead) + kBlockCharge;
  }
  static void FreeInRegion(HeapRegion& region, void* p) {
    const uint32_t usable = RegionAllocator::PeekUsableSize(p);
    if (usable == 0) return;  // already free: keep the accounting whole
    region.allocator->Free(p);
    region.free += usable + kBlockCharge;
    --region.liveBlocks;
  }
  // A child heap took [base, base + size) from this heap as region memory (or gave it back).
  void NoteChildRegion(const void* base, uint32_t size, bool added);

  HeapLock lock_;
  HeapRegion regions_[kMaxRegions];
  // Published with release after the record is filled, so Contains can read the
  // table without the lock while another thread adds a region.
  std::atomic<uint32_t> regionCount_{0};
  MemoryManager* manager_ = nullptr;
  Heap* parent_ = nullptr;
  Heap* previous_ = nullptr;
  Heap* next_ = nullptr;
  const char* name_ = "";
  uint32_t flags_ = 0;
  bool initialized_ = false;

 private:
  // Regions of child heaps inside this heap's blocks, read without the lock under a
  // sequence count (odd while a writer changes the table). When the table is full
  // the extra regions are only counted, and the fast check gives up.
  static constexpr uint32_t kMaxChildRegions = 64;
  struct ChildRegion {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
  };
  ChildRegion childRegions_[kMaxChildRegions];
  std::atomic<uint32_t> childRegionCount_{0};
  std::atomic<uint32_t> untrackedChildRegions_{0};
  std::atomic<uint32_t> childRegionSequence_{0};
};

inline const HeapRegion* Heap::FindOwnRegion(const void* p) const {
  OwnSpan span;
  return FindOwnSpan(p, &span);
}

inline const HeapRegion* Heap::FindOwnSpan(const void* p, OwnSpan* span) const {
  const char* address = static_cast<const char*>(p);
  const HeapRegion* found = nullptr;
  const uint32_t count = regionCount_.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) {
    const HeapRegion& region = regions_[i];
    if (address >= region.base && address < region.base + region.size) {
      found = &region;
      break;
    }
  }
  if (found == nullptr) return nullptr;
  const uint32_t before = childRegionSequence_.load(std::memory_order_acquire);
  if ((before & 1) != 0 || untrackedChildRegions_.load(std::memory_order_relaxed) != 0) return nullptr;
  const auto at = reinterpret_cast<uintptr_t>(p);
  uintptr_t begin = reinterpret_cast<uintptr_t>(found->base);
  uintptr_t end = begin + found->size;
  const uint32_t children = childRegionCount_.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < children && i < kMaxChildRegions; ++i) {
    const uintptr_t childBegin = childRegions_[i].begin.load(std::memory_order_relaxed);
    const uintptr_t childEnd = childRegions_[i].end.load(std::memory_order_relaxed);
    if (at >= childBegin && at < childEnd) return nullptr;
    // Narrow the span to the gap between the child regions on either side of p.
    if (childEnd <= at && childEnd > begin) begin = childEnd;
    if (childBegin > at && childBegin < end) end = childBegin;
  }
  std::atomic_thread_fence(std::memory_order_acquire);
  if (childRegionSequence_.load(std::memory_order_relaxed) != before) return nullptr;
  span->begin = begin;
  span->end = end;
  span->sequence = before;
  return found;
}

}  // namespace qon
