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

  // Global new and delete: the calling thread's current heap and options, and
  // the owning heap's Free. Every block goes back to its heap at once, so the
  // heaps' figures are exact at any time.
  void* AllocateForNew(size_t size, size_t alignment, const char** heapName);  // null when the heap cannot serve
  void FreeForDelete(void* p);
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

}  // namespace memory_detail

// The routing of every allocation: heap->Allocate while the routing is on, malloc after shutdown.
void* Allocate(size_t size, Heap* heap, const AllocOptions& options);

}  // namespace qon
