#pragma once
// The process-wide memory manager: the root heap "System" (virtual memory), the
// general heap "Global" beneath it, a registry of numbered heaps, the list of all
// heaps (how a freed block finds its owner), and each thread's current heap and
// allocation options. Every allocation of the program, global new and delete
// included, goes through here.
//
// Life cycle: before Initialize everything comes from "System". Initialize makes
// "Global" the current heap of every thread; "Global" serves nothing until a
// region is added to it (GetGlobalHeap()->AddRegion). Shutdown turns the routing
// off for good: later new uses malloc and later delete does nothing, so blocks
// made before can never be freed into heaps that are gone.
//
// Lock order: manager lock, then a heap lock. FindHeap releases the manager lock
// before the owner's Free takes the heap lock.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/alloc_options.h"
#include "runtime/critical_section.h"
#include "runtime/heap.h"
#include "runtime/region_allocator.h"
#include "runtime/system_heap.h"

namespace qon {

class MemoryManager;

namespace memory_detail {
extern std::atomic<bool> g_routing;                  // on from program load
extern std::atomic<MemoryManager*> g_processManager;  // set once by Instance()
extern constinit SystemHeap* g_systemHeap;           // set once the root exists
}  // namespace memory_detail

class MemoryManager {
 public:
  static constexpr uint32_t kMaxRegisteredHeaps = 64;
  static constexpr uint32_t kThreadHeapStackDepth = 32;

  MemoryManager();  // a manager of its own (tests); the program uses Instance()
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  static MemoryManager& Instance() {  // built on first use, after "System"; never destroyed
    MemoryManager* manager = memory_detail::g_processManager.load(std::memory_order_acquire);
    return manager != nullptr ? *manager : CreateInstance();
  }
  static SystemHeap& GetSystemHeap(); // the root heap, built on first use; never destroyed
  static bool IsRoutingEnabled() {    // false once the process manager was shut down
    return memory_detail::g_routing.load(std::memory_order_relaxed);
  }

  bool Initialize(uint32_t size = 0);  // "Global" with a first region of size bytes (0 = none); returns IsUp()
  void Shutdown();                     // routing off, "Global" released, not up
  void Free(void* p);                  // to the owning heap; null, or routing off: nothing
  Heap* GetCurrentHeap();              // "System" while not up, else this thread's current heap
  const AllocOptions& GetCurrentOptions();
  Heap* GetGlobalHeap();               // "Global" while up, else "System"
  Heap* FindHeap(const void* p);       // deepest heap whose regions hold p; "System" for foreign memory
  bool RegisterHeap(uint32_t id, Heap* heap);  // replaces an existing id; false when 64 ids are taken
  Heap* GetHeapById(uint32_t id);      // null when unknown or not up
  uint32_t GetRegisteredHeapCount();
  void LinkHeap(Heap* heap);           // append to the list of all heaps (not "System"); under the lock

  // Global new and delete. Small blocks that delete gives back to the thread's
  // current heap are parked in a per-thread cache (kCachedBlocksPerSize per chunk
  // size, chunks up to kCachedChunkLimit bytes, kCachedBytesLimit in all) and
  // handed out again by new on the same thread without a lock. Parked blocks stay charged to their region, so a
  // heap's free bytes read low by what threads hold parked; FlushThreadCache
  // returns the calling thread's share, and a thread's share returns when it ends.
  void* AllocateForNew(size_t size, size_t alignment, const char** heapName);  // null when the heap cannot serve
  void FreeForDelete(void* p);
  // Their lock-free paths, inlined into the operators (process manager, routing
  // on): a parked block for the request, or null; p parked, or false. Either
  // way nothing else happened, and the full call above does the rest.
  void* TakeParkedForNew(size_t size, size_t alignment);
  bool ParkForDelete(void* p);
  static void FlushThreadCache();
  static constexpr uint32_t kCachedBlocksPerSize = 16;
  static constexpr size_t kCachedChunkLimit = 1024;
  static constexpr size_t kCachedBytesLimit = 64 * 1024;
  void UnlinkHeap(Heap* heap);         // remove from the list; nothing if not in it
  bool IsUp() const { return up_.load(std::memory_order_acquire); }

 private:
  struct RegistryEntry {
    uint32_t id;
    Heap* heap;
  };

  static MemoryManager& CreateInstance();
  void InitializeThread();
  Heap* CurrentHeapOfProcess();  // GetCurrentHeap of the process manager, inlined on the hot paths
  uint32_t LowerBound(uint32_t id) const;

  CriticalSection lock_;
  Heap global_;
  RegistryEntry registry_[kMaxRegisteredHeaps] = {};
  uint32_t registryCount_ = 0;
  std::atomic<bool> up_{false};
  // First heap after "System" in the list of all heaps; "System" itself is walked first.
  std::atomic<Heap*> firstHeap_{nullptr};
  bool isProcessManager_ = false;
};

namespace memory_detail {

// Each thread's stack of current heaps and options. Zero-initialised, so reading
// it never needs a constructor or an allocation.
struct ThreadHeapStack {
  uint32_t depth;
  Heap* heaps[MemoryManager::kThreadHeapStackDepth];
  AllocOptions options[MemoryManager::kThreadHeapStackDepth];
};
extern constinit thread_local ThreadHeapStack t_heapStack;

// Parked small blocks of one heap (the thread's current heap), one list per chunk
// size, linked through each block's first word. The second word carries a mark so
// that deleting a block twice is caught before it could be handed out twice.
constexpr uint32_t kCacheBins = MemoryManager::kCachedChunkLimit / RegionAllocator::kAlignment - 1;
constexpr uintptr_t kParkedMark = 0x9E3779B97F4A7C15u;

struct ThreadBlockCache {
  Heap* heap;
  uint32_t incarnation;
  bool closed;  // the thread is ending: no more parking
  // The last span of heap's own memory (default options, no child region inside)
  // that a delete found: a block inside it needs no region search while the
  // heap's child regions stay as they were. Empty while the cache is unbound.
  Heap::OwnSpan span;
  uint32_t bytes;  // chunk bytes parked
  uint8_t count[kCacheBins];  // blocks parked per chunk size
  void* head[kCacheBins];
};
extern constinit thread_local ThreadBlockCache t_cache;

inline uint32_t CacheBin(size_t chunkSize) {
  return static_cast<uint32_t>(chunkSize / RegionAllocator::kAlignment) - 2;
}

// Parks p, a block of the cache's heap with `chunk` bytes, at the head of its
// size's list; false when that list or the cache is full.
inline bool Park(ThreadBlockCache& cache, void* p, size_t chunk) {
  const uint32_t bin = CacheBin(chunk);
  if (cache.count[bin] >= MemoryManager::kCachedBlocksPerSize ||
      cache.bytes + chunk > MemoryManager::kCachedBytesLimit) {
    return false;
  }
  static_cast<void**>(p)[0] = cache.head[bin];
  static_cast<uintptr_t*>(p)[1] = kParkedMark;
  cache.head[bin] = p;
  ++cache.count[bin];
  cache.bytes += static_cast<uint32_t>(chunk);
  return true;
}

}  // namespace memory_detail

inline void* MemoryManager::TakeParkedForNew(size_t size, size_t alignment) {
  if (!isProcessManager_ || alignment > RegionAllocator::kAlignment ||
      size > kCachedChunkLimit - RegionAllocator::kBlockOverhead) {
    return nullptr;
  }
  memory_detail::ThreadBlockCache& cache = memory_detail::t_cache;
  const uint32_t bin = memory_detail::CacheBin(RegionAllocator::ChunkSizeForRequest(size));
  void* block = cache.head[bin];
  if (block == nullptr) return nullptr;  // nothing parked: the cache may be unbound
  // Parked blocks go out only to their own heap's requests.
  Heap* current = memory_detail::g_systemHeap;
  if (IsUp()) {
    const memory_detail::ThreadHeapStack& stack = memory_detail::t_heapStack;
    if (stack.depth == 0) return nullptr;
    current = stack.heaps[stack.depth - 1];
  }
  if (cache.heap != current || cache.incarnation != current->GetIncarnation()) return nullptr;
  cache.head[bin] = static_cast<void**>(block)[0];
  static_cast<uintptr_t*>(block)[1] = 0;
  --cache.count[bin];
  cache.bytes -= static_cast<uint32_t>((bin + 2) * RegionAllocator::kAlignment);
  return block;
}

inline bool MemoryManager::ParkForDelete(void* p) {
  memory_detail::ThreadBlockCache& cache = memory_detail::t_cache;
  const auto at = reinterpret_cast<uintptr_t>(p);
  if (at < cache.span.begin || at >= cache.span.end || !isProcessManager_) return false;
  Heap* heap = cache.heap;
  if (cache.incarnation != heap->GetIncarnation() || cache.span.sequence != heap->GetChildRegionSequence()) {
    return false;
  }
  const uint32_t usable = RegionAllocator::GetUsableSize(p);
  const size_t chunk = size_t{usable} + RegionAllocator::kBlockOverhead;
  if (usable == 0 || chunk > kCachedChunkLimit) return false;
  // Maybe deleted twice: the full path looks.
  if (static_cast<uintptr_t*>(p)[1] == memory_detail::kParkedMark) return false;
  return memory_detail::Park(cache, p, chunk);
}

// The routing of every allocation: heap->Allocate while the routing is on, malloc after shutdown.
void* Allocate(size_t size, Heap* heap, const AllocOptions& options);

}  // namespace qon
