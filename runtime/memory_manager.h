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
#include "runtime/system_heap.h"

namespace qon {

class MemoryManager {
 public:
  static constexpr uint32_t kMaxRegisteredHeaps = 64;
  static constexpr uint32_t kThreadHeapStackDepth = 32;

  MemoryManager();  // a manager of its own (tests); the program uses Instance()
  ~MemoryManager();
  MemoryManager(const MemoryManager&) = delete;
  MemoryManager& operator=(const MemoryManager&) = delete;

  static MemoryManager& Instance();   // built on first use, after "System"; never destroyed
  static SystemHeap& GetSystemHeap(); // the root heap, built on first use; never destroyed
  static bool IsRoutingEnabled();     // false once the process manager was shut down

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
  void UnlinkHeap(Heap* heap);         // remove from the list; nothing if not in it
  bool IsUp() const { return up_.load(std::memory_order_acquire); }

 private:
  struct RegistryEntry {
    uint32_t id;
    Heap* heap;
  };

  void InitializeThread();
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

// The routing of every allocation: heap->Allocate while the routing is on, malloc after shutdown.
void* Allocate(size_t size, Heap* heap, const AllocOptions& options);

}  // namespace qon
