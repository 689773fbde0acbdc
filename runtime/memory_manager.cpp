#include "runtime/memory_manager.h"

#include <cstdlib>
#include <new>

#include "runtime/region_allocator.h"
#include "runtime/system_heap.h"
#include "runtime/thread_manager.h"

namespace qon {

namespace memory_detail {
// On from program load; cleared by the process manager's Shutdown or a failed Initialize.
constinit std::atomic<bool> g_routing{true};
constinit std::atomic<MemoryManager*> g_processManager{nullptr};
constinit SystemHeap* g_systemHeap = nullptr;
constinit thread_local ThreadHeapStack t_heapStack{};
}  // namespace memory_detail

using memory_detail::g_routing;
using memory_detail::g_systemHeap;
using memory_detail::t_heapStack;
using memory_detail::ThreadHeapStack;

SystemHeap& MemoryManager::GetSystemHeap() {
  // Never destroyed: blocks may be freed by other static destructors and by
  // threads still running at exit.
  alignas(SystemHeap) static unsigned char storage[sizeof(SystemHeap)];
  static SystemHeap* heap = new (storage) SystemHeap("System", 0, nullptr);
  return *heap;
}

MemoryManager& MemoryManager::CreateInstance() {
  alignas(MemoryManager) static unsigned char storage[sizeof(MemoryManager)];
  static MemoryManager* manager = [] {
    g_systemHeap = &GetSystemHeap();
    auto* created = new (storage) MemoryManager();
    created->isProcessManager_ = true;
    memory_detail::g_processManager.store(created, std::memory_order_release);
    // The thread manager exists from the moment memory does, so that every
    // thread that allocates can be adopted. Published first: its construction
    // may allocate and must find this manager, not build another.
    ThreadManager::Instance();
    return created;
  }();
  return *manager;
}

MemoryManager::MemoryManager() { GetSystemHeap(); }

MemoryManager::~MemoryManager() {
  Shutdown();
  global_.Shutdown();
}

bool MemoryManager::Initialize(uint32_t size) {
  if (isProcessManager_) t_heapStack.depth = 0;
  up_.store(true, std::memory_order_release);
  if (!global_.Initialize("Global", size, 0, &GetSystemHeap(), this)) {
    if (isProcessManager_) g_routing.store(false, std::memory_order_relaxed);
    global_.Shutdown();
    up_.store(false, std::memory_order_release);
  }
  return IsUp();
}

void MemoryManager::Shutdown() {
  if (!IsUp()) return;
  if (isProcessManager_) g_routing.store(false, std::memory_order_relaxed);
  global_.Shutdown();
  up_.store(false, std::memory_order_release);
}

void MemoryManager::Free(void* p) {
  if (p == nullptr || !IsRoutingEnabled()) return;
  FindHeap(p)->Free(p);
}

inline Heap* MemoryManager::CurrentHeapOfProcess() {
  if (!up_.load(std::memory_order_acquire)) return g_systemHeap;
  ThreadHeapStack& stack = t_heapStack;
  if (stack.depth == 0) InitializeThread();
  return stack.heaps[stack.depth - 1];
}

void* MemoryManager::AllocateForNew(size_t size, size_t alignment, const char** heapName) {
  Heap* heap = isProcessManager_ ? CurrentHeapOfProcess() : GetCurrentHeap();
  *heapName = heap->GetName();
  const AllocOptions& current = GetCurrentOptions();
  if (alignment <= current.alignment || alignment <= RegionAllocator::kAlignment) return heap->Allocate(size, current);
  AllocOptions options = current;
  options.alignment = static_cast<uint32_t>(alignment);
  return heap->Allocate(size, options);
}

void MemoryManager::FreeForDelete(void* p) { Free(p); }

void MemoryManager::InitializeThread() {
  t_heapStack.heaps[0] = &global_;
  t_heapStack.options[0] = AllocOptions::Default();
  t_heapStack.depth = 1;
}

Heap* MemoryManager::GetCurrentHeap() {
  if (!IsUp()) return &GetSystemHeap();
  if (!isProcessManager_) return &global_;
  if (t_heapStack.depth == 0) InitializeThread();
  return t_heapStack.heaps[t_heapStack.depth - 1];
}

const AllocOptions& MemoryManager::GetCurrentOptions() {
  if (!IsUp() || !isProcessManager_) return AllocOptions::Default();
  if (t_heapStack.depth == 0) InitializeThread();
  return t_heapStack.options[t_heapStack.depth - 1];
}

Heap* MemoryManager::GetGlobalHeap() { return IsUp() ? &global_ : &GetSystemHeap(); }

Heap* MemoryManager::FindHeap(const void* p) {
  Heap* result = &GetSystemHeap();
  // With no heap but "System" nothing can own p but "System" (or nobody, which
  // "System" ignores). This holds before Initialize too: heaps made as children
  // of "System" before it must still get their blocks back.
  if (p == nullptr || firstHeap_.load(std::memory_order_acquire) == nullptr) return result;
  // Most blocks belong to "Global" or "System" directly, outside every region a
  // child heap carved from them: then that heap is the owner, found without the lock.
  if (IsUp() && global_.FindOwnRegion(p) != nullptr) return &global_;
  if (result->FindOwnRegion(p) != nullptr) return result;
  ScopedLock guard(lock_);
  for (Heap* heap = firstHeap_.load(std::memory_order_relaxed); heap != nullptr; heap = heap->GetNext()) {
    if (!heap->Contains(p)) continue;
    // Parents are linked before their children, so the deepest owner comes last.
    for (Heap* ancestor = heap->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
      if (ancestor == result) {
        result = heap;
        break;
      }
    }
  }
  return result;
}

uint32_t MemoryManager::LowerBound(uint32_t id) const {
  uint32_t low = 0;
  uint32_t high = registryCount_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (registry_[middle].id < id) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool MemoryManager::RegisterHeap(uint32_t id, Heap* heap) {
  ScopedLock guard(lock_);
  const uint32_t at = LowerBound(id);
  if (at < registryCount_ && registry_[at].id == id) {
    registry_[at].heap = heap;
    return true;
  }
  if (registryCount_ == kMaxRegisteredHeaps) return false;
  for (uint32_t i = registryCount_; i > at; --i) registry_[i] = registry_[i - 1];
  registry_[at] = RegistryEntry{id, heap};
  ++registryCount_;
  return true;
}

Heap* MemoryManager::GetHeapById(uint32_t id) {
  if (!IsUp()) return nullptr;
  ScopedLock guard(lock_);
  const uint32_t at = LowerBound(id);
  return at < registryCount_ && registry_[at].id == id ? registry_[at].heap : nullptr;
}

uint32_t MemoryManager::GetRegisteredHeapCount() {
  ScopedLock guard(lock_);
  return registryCount_;
}

void MemoryManager::LinkHeap(Heap* heap) {
  if (heap == nullptr || heap == &GetSystemHeap()) return;
  ScopedLock guard(lock_);
  Heap* first = firstHeap_.load(std::memory_order_relaxed);
  if (heap == first || heap->GetPrevious() != nullptr) return;  // already linked
  heap->SetNext(nullptr);
  if (first == nullptr) {
    firstHeap_.store(heap, std::memory_order_release);
    return;
  }
  Heap* last = first;
  while (last->GetNext() != nullptr) last = last->GetNext();
  heap->SetPrevious(last);
  last->SetNext(heap);
}

void MemoryManager::UnlinkHeap(Heap* heap) {
  if (heap == nullptr) return;
  ScopedLock guard(lock_);
  Heap* first = firstHeap_.load(std::memory_order_relaxed);
  if (heap != first && heap->GetPrevious() == nullptr) return;  // not in the list
  Heap* previous = heap->GetPrevious();
  Heap* next = heap->GetNext();
  if (previous != nullptr) {
    previous->SetNext(next);
  } else {
    firstHeap_.store(next, std::memory_order_release);
  }
  if (next != nullptr) next->SetPrevious(previous);
  heap->SetPrevious(nullptr);
  heap->SetNext(nullptr);
}

void* Allocate(size_t size, Heap* heap, const AllocOptions& options) {
  if (!MemoryManager::IsRoutingEnabled()) return std::malloc(size);
  return heap->Allocate(size, options);
}

}  // namespace qon
