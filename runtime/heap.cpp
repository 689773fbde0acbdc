/*
 * Serves blocks from a table of regions: allocation scans for a region whose options match and
 * charges the block to it, and a free finds the region again by address range. Public calls that
 * change the table or use an allocator take the lock and then enter the Do... methods, which rely
 * on it being held. Region memory is itself a block of the parent heap, and the parent is told
 * about it so that its lock-free owner check can exclude that range. The region count is what
 * unlocked readers depend on: it rises after a record is filled and drops to zero before records
 * are torn down.
 */
#include "runtime/heap.h"

#include <algorithm>

#include "runtime/memory_manager.h"
#include "runtime/region_allocator.h"

namespace qon {

namespace {

// Two regions of 3 GiB sum to 6442450944, which is reported as 4294967295 instead of wrapping to
// 2147483648.
uint32_t SaturatingSum(uint64_t total) { return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(total); }

void ResetRegion(HeapRegion& region) {
  region = HeapRegion{};
  region.options = AllocOptions::Default();
}

}  // namespace

Heap::Heap() {
  for (HeapRegion& region : regions_) region.options = AllocOptions::Default();
}

// A heap leaves the manager's list before its regions go: the owner search
// reads a listed heap's region table without the heap's lock, so once the
// unlink (under the manager's lock) returns, no search is looking at the table.
Heap::~Heap() {
  if (initialized_) {
    if (manager_ != nullptr) manager_->UnlinkHeap(this);
    Lock();
    // Virtual calls made from this destructor reach Heap's own versions, so a subclass that
    // overrides the release of region memory has to shut down in its own destructor.
    DoReleaseAll();
    Unlock();
    initialized_ = false;
  }
}

bool Heap::InitializeNoRegion(const char* name, uint32_t flags, Heap* parent, MemoryManager* manager) {
  Shutdown();
  // Only the pointer is kept, so the caller's string must outlive the heap.
  name_ = name != nullptr ? name : "";
  parent_ = parent;
  flags_ = flags;
  previous_ = next_ = nullptr;
  regionCount_.store(0, std::memory_order_release);
  initialized_ = true;
  manager_ = manager;
  if (parent != nullptr) {
    if (manager_ == nullptr) manager_ = &MemoryManager::Instance();
    // Linked last, because other threads can find the heap through the manager's list from here
    // on. A heap without a parent is not linked.
    manager_->LinkHeap(this);
  }
  return true;
}

bool Heap::Initialize(const char* name, uint32_t size, uint32_t flags, Heap* parent, MemoryManager* manager) {
  InitializeNoRegion(name, flags, parent, manager);
  // With no region, every allocation returns null until AddRegion succeeds. A false result below
  // still leaves the heap initialised, and linked if it has a parent.
  if (size == 0) return true;
  return AddRegion(size, AllocOptions::Default(), false);
}

void Heap::Shutdown() {
  if (!initialized_) return;
  if (manager_ != nullptr && parent_ != nullptr) manager_->UnlinkHeap(this);  // first: see the destructor
  Lock();
  DoReleaseAll();
  Unlock();
  MarkShutDown();
}

void Heap::MarkShutDown() { initialized_ = false; }

void* Heap::Allocate(size_t size, const AllocOptions& options) {
  Lock();
  // Most heaps have one region: serve it here, without the general search, when it
  // matches. What it cannot serve goes the long way (a second try, then growth).
  void* p = nullptr;
  if (regionCount_.load(std::memory_order_relaxed) == 1 && options.alignment <= RegionAllocator::kAlignment &&
      regions_[0].options.Matches(options)) {
    size_t chunk;
    p = regions_[0].allocator->Allocate(size, &chunk);
    // The allocator reported the chunk size, so the charge needs no second look at the block.
    // DoAllocate does its own charging, so a block is charged once on either path.
    if (p != nullptr) ChargeChunk(regions_[0], chunk);
  }
  if (p == nullptr) p = DoAllocate(size, options);
  Unlock();
  return p;
}

void Heap::Free(void* p) {
  if (p == nullptr || !initialized_) return;
  Lock();
  HeapRegion& first = regions_[0];
  const char* address = static_cast<const char*>(p);
  if (regionCount_.load(std::memory_order_relaxed) != 0 && address >= first.base && address < first.base + first.size) {
    FreeInRegion(first, p);
  } else {
    DoFree(p);
  }
  Unlock();
}

uint32_t Heap::GetUsableSize(const void* p) {
  if (p == nullptr) return 0;
  Lock();
  const uint32_t size = DoGetUsableSize(p);
  Unlock();
  return size;
}

// Unlike Shutdown, this leaves the heap initialised and linked, but with an empty table, so
// allocation fails until a region is added.
void Heap::ReleaseAll() {
  Lock();
  DoReleaseAll();
  Unlock();
}

bool Heap::AddRegion(uint32_t size, const AllocOptions& options, bool growable) {
  Lock();
  bool added = false;
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  bool matched = false;
  // Growth calls DoAddRegion directly and skips this test, which is how a heap comes to hold
  // several regions with matching options.
  for (uint32_t i = 0; i < count && !matched; ++i) matched = regions_[i].options.Matches(options);
  if (!matched) added = DoAddRegion(size, options, growable);
  Unlock();
  return added;
}

const HeapRegion& Heap::GetRegion(uint32_t index) const {
  // An index out of range gets this shared empty record (null base, size 0), so callers need no
  // null check.
  static const HeapRegion kNoRegion{};
  return index < regionCount_.load(std::memory_order_acquire) ? regions_[index] : kNoRegion;
}

uint32_t Heap::GetRegionCount() const { return regionCount_.load(std::memory_order_acquire); }

uint32_t Heap::GetSize(const AllocOptions& options) {
  uint64_t total = 0;
  const uint32_t count = regionCount_.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) {
    if (regions_[i].options.Matches(options)) total += regions_[i].size;
  }
  return SaturatingSum(total);
}

uint32_t Heap::GetTotalSize() {
  uint64_t total = 0;
  const uint32_t count = regionCount_.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) total += regions_[i].size;
  return SaturatingSum(total);
}

// The sum spans regions and scattered gaps: a result of 4096 does not mean that one block of 4096
// bytes fits.
uint32_t Heap::GetFree(const AllocOptions& options) {
  uint64_t total = 0;
  const uint32_t count = regionCount_.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) {
    if (regions_[i].options.Matches(options)) total += regions_[i].free;
  }
  return SaturatingSum(total);
}

uint32_t Heap::GetTotalFree() {
  uint64_t total = 0;
  const uint32_t count = regionCount_.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) total += regions_[i].free;
  return SaturatingSum(total);
}

uint32_t Heap::GetLargestFreeBlock(uint32_t region) {
  Lock();
  uint32_t largest = 0;
  if (region < regionCount_.load(std::memory_order_relaxed)) {
    largest = regions_[region].allocator->GetStatistics().largestFreeChunk;
  }
  Unlock();
  return largest;
}

// Also true for addresses inside a child heap's region, since that region is a block of this heap.
bool Heap::Contains(const void* p) const {
  const char* address = static_cast<const char*>(p);
  const uint32_t count = regionCount_.load(std::memory_order_acquire);
  for (uint32_t i = 0; i < count; ++i) {
    const HeapRegion& region = regions_[i];
    if (address >= region.base && address < region.base + region.size) return true;
  }
  return false;
}

// Called by a child on its parent, with the child's lock already held. The sequence goes from,
// say, 4 to 5 during the change and to 6 after it; a reader that meets an odd or changed value
// discards its answer.
void Heap::NoteChildRegion(const void* base, uint32_t size, bool added) {
  Lock();
  const uint32_t sequence = childRegionSequence_.load(std::memory_order_relaxed);
  childRegionSequence_.store(sequence + 1, std::memory_order_relaxed);
  // Keeps the odd sequence ahead of the table writes: a reader that saw a new entry then also sees
  // the sequence change in its final check.
  std::atomic_thread_fence(std::memory_order_release);
  const auto begin = reinterpret_cast<uintptr_t>(base);
  const uint32_t count = childRegionCount_.load(std::memory_order_relaxed);
  if (added) {
    if (count < kMaxChildRegions) {
      childRegions_[count].begin.store(begin, std::memory_order_relaxed);
      childRegions_[count].end.store(begin + size, std::memory_order_relaxed);
      childRegionCount_.store(count + 1, std::memory_order_relaxed);
    } else {
      // While this count is non-zero, FindOwnSpan returns null for every pointer, because an
      // unlisted child region could hold it.
      untrackedChildRegions_.fetch_add(1, std::memory_order_relaxed);
    }
  } else {
    uint32_t i = 0;
    while (i < count && childRegions_[i].begin.load(std::memory_order_relaxed) != begin) ++i;
    if (i < count) {
      // The last entry fills the hole, as order does not matter: removing entry 0 of 3 moves entry
      // 2 into slot 0 and leaves a count of 2.
      childRegions_[i].begin.store(childRegions_[count - 1].begin.load(std::memory_order_relaxed),
                                   std::memory_order_relaxed);
      childRegions_[i].end.store(childRegions_[count - 1].end.load(std::memory_order_relaxed),
                                 std::memory_order_relaxed);
      childRegionCount_.store(count - 1, std::memory_order_relaxed);
    } else if (untrackedChildRegions_.load(std::memory_order_relaxed) != 0) {
      // A region missing from the table was added when the table was full, so only the counter has
      // to come down.
      untrackedChildRegions_.fetch_sub(1, std::memory_order_relaxed);
    }
  }
  childRegionSequence_.store(sequence + 2, std::memory_order_release);
  Unlock();
}

HeapRegion* Heap::FindRegion(const void* p) {
  const char* address = static_cast<const char*>(p);
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < count; ++i) {
    HeapRegion& region = regions_[i];
    if (address >= region.base && address < region.base + region.size) return &region;
  }
  return nullptr;
}

void* Heap::DoAllocate(size_t size, const AllocOptions& options) {
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  HeapRegion* candidate = nullptr;
  HeapRegion* served = nullptr;
  void* block = nullptr;
  // Older regions first: a grown heap tries its full regions before the new ones.
  for (uint32_t i = 0; i < count; ++i) {
    HeapRegion& region = regions_[i];
    if (!region.options.Matches(options)) continue;
    // Ends up as the newest matching region, so growth follows that region's size and growable
    // flag.
    candidate = &region;
    block = options.alignment <= RegionAllocator::kAlignment ? region.allocator->Allocate(size)
                                                             : region.allocator->AllocateAligned(options.alignment, size);
    if (block != nullptr) {
      served = &region;
      break;
    }
  }
  if (block == nullptr && candidate != nullptr && candidate->growable && count < kMaxRegions) {
    const uint32_t growth = GetGrowthSize(*candidate, size);
    const AllocOptions regionOptions = candidate->options;
    if (growth != 0 && DoAddRegion(growth, regionOptions, true)) {
      // The old count is the index of the region just added.
      served = &regions_[count];
      block = served->allocator->AllocateAligned(options.alignment, size);
    }
  }
  if (block == nullptr) return nullptr;
  Charge(*served, block);
  return block;
}

uint32_t Heap::GetGrowthSize(const HeapRegion& candidate, size_t request) const {
  // Requests above 4294966271 would overflow 32 bits once the slack is added; 0 tells DoAllocate
  // not to grow.
  if (request > 0xFFFFFFFFu - kGrowthSlack) return 0;
  // With a full region of 65536 bytes, a request of 1000 adds another 65536, while a request of
  // 100000 adds 101024.
  return std::max<uint32_t>(candidate.size, static_cast<uint32_t>(request) + kGrowthSlack);
}

void Heap::DoFree(void* p) {
  if (p == nullptr) return;
  HeapRegion* region = FindRegion(p);
  if (region != nullptr) FreeInRegion(*region, p);
}

uint32_t Heap::DoGetUsableSize(const void* p) {
  // The range test comes first because the allocator's static query has nothing but the pointer to
  // go on.
  if (p == nullptr || FindRegion(p) == nullptr) return 0;
  return RegionAllocator::GetUsableSize(p);
}

void* Heap::AcquireRegionMemory(uint32_t size, const AllocOptions& options) {
  // A heap without a parent gets no region memory unless a subclass overrides this and its two
  // companions below.
  return parent_ != nullptr ? parent_->Allocate(size, options) : nullptr;
}

void Heap::ReleaseRegionMemory(void* base, const AllocOptions& /*options*/) {
  if (parent_ != nullptr) parent_->Free(base);
}

uint32_t Heap::GetRegionMemorySize(void* base, const AllocOptions& /*options*/) {
  return parent_ != nullptr ? parent_->GetUsableSize(base) : 0;
}

void Heap::DoReleaseAll() {
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  // Hide the regions from lock-free readers before their memory goes away.
  regionCount_.store(0, std::memory_order_release);
  for (uint32_t i = 0; i < count; ++i) {
    HeapRegion& region = regions_[i];
    RegionAllocator::Destroy(region.allocator);
    // The parent forgets the range before the block is freed; otherwise it could hand the address
    // out again while its table still listed it as a child's.
    if (parent_ != nullptr) parent_->NoteChildRegion(region.base, region.size, false);
    ReleaseRegionMemory(region.base, region.options);
    ResetRegion(region);
  }
}

bool Heap::DoAddRegion(uint32_t size, const AllocOptions& options, bool growable) {
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  if (count >= kMaxRegions) return false;
  void* memory = AcquireRegionMemory(size, options);
  if (memory == nullptr) return false;
  // The parent may give more than was asked for; the allocator, the range checks and the
  // accounting all use this real size.
  const uint32_t real = GetRegionMemorySize(memory, options);
  RegionAllocator* allocator = RegionAllocator::Create(memory, real, false);
  if (allocator == nullptr) {
    ReleaseRegionMemory(memory, options);
    return false;
  }
  // Before any block of the region exists, so the parent's fast owner check never
  // takes one of them for its own.
  if (parent_ != nullptr) parent_->NoteChildRegion(memory, real, true);
  HeapRegion& region = regions_[count];
  region.base = static_cast<char*>(memory);
  region.size = real;
  // Counts down by usable size plus 8 per block: in a region of 65536, a block with 256 usable
  // bytes leaves 65272.
  region.free = real;
  region.liveBlocks = 0;
  region.allocationCount = 1;
  region.options = options;
  region.allocator = allocator;
  region.growable = growable;
  regionCount_.store(count + 1, std::memory_order_release);
  return true;
}

}  // namespace qon
