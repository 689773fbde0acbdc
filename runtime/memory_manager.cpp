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
constinit thread_local ThreadBlockCache t_cache{};
}  // namespace memory_detail

using memory_detail::CacheBin;
using memory_detail::g_routing;
using memory_detail::g_systemHeap;
using memory_detail::kCacheBins;
using memory_detail::kParkedMark;
using memory_detail::t_cache;
using memory_detail::t_heapStack;
using memory_detail::ThreadBlockCache;
using memory_detail::ThreadHeapStack;

namespace {

AllocOptions g_defaultOptions;        // copy of AllocOptions::Default(), for the hot paths



void EmptyCache(ThreadBlockCache& cache) {
  Heap* heap = cache.heap;
  const bool alive = heap != nullptr && cache.incarnation == heap->GetIncarnation();
  for (uint32_t bin = 0; bin < kCacheBins; ++bin) {
    void* block = cache.head[bin];
    while (alive && block != nullptr) {
      void* next = static_cast<void**>(block)[0];
      static_cast<uintptr_t*>(block)[1] = 0;
      heap->Free(block);
      block = next;
    }
    cache.head[bin] = nullptr;
    cache.count[bin] = 0;
  }
  cache.heap = nullptr;
  cache.bytes = 0;
  cache.span = Heap::OwnSpan{};
}

inline bool ServesDefaultOptions(const HeapRegion& region) {
  return region.options.memoryKind == g_defaultOptions.memoryKind &&
         region.options.accessFlags == g_defaultOptions.accessFlags &&
         region.options.granularity == g_defaultOptions.granularity;
}

// Returns the thread's parked blocks when the thread ends. Armed on first parking,
// so threads that never delete pay nothing.
struct ThreadCacheFlusher {
  bool armed = false;
  ~ThreadCacheFlusher() {
    EmptyCache(t_cache);
    t_cache.closed = true;
  }
};
thread_local ThreadCacheFlusher t_cacheFlusher;

}  // namespace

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
    g_defaultOptions = AllocOptions::Default();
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
  if (!isProcessManager_) {
    Heap* heap = GetCurrentHeap();
    *heapName = heap->GetName();
    AllocOptions options = GetCurrentOptions();
    if (alignment > options.alignment) options.alignment = static_cast<uint32_t>(alignment);
    return heap->Allocate(size, options);
  }
  Heap* heap = CurrentHeapOfProcess();  // also gives a new thread its heap stack, which the parked path reads
  if (void* parked = TakeParkedForNew(size, alignment)) return parked;
  *heapName = heap->GetName();
  const AllocOptions& current = GetCurrentOptions();
  if (alignment <= current.alignment || alignment <= RegionAllocator::kAlignment) return heap->Allocate(size, current);
  AllocOptions options = current;
  options.alignment = static_cast<uint32_t>(alignment);
  return heap->Allocate(size, options);
}

void MemoryManager::FreeForDelete(void* p) {
  if (p == nullptr || !IsRoutingEnabled()) return;
  ThreadBlockCache& cache = t_cache;
  if (isProcessManager_ && !cache.closed) {
    // Park the block only when it certainly belongs to the process's "System" or
    // "Global" (never destroyed), as the bound or the current heap of this thread.
    // A block of the heap the cache is bound to may be parked whatever the current
    // heap is: new hands parked blocks out only while the two agree.
    const auto at = reinterpret_cast<uintptr_t>(p);
    Heap* heap = cache.heap;
    bool owned = heap != nullptr && at >= cache.span.begin && at < cache.span.end &&
                 cache.incarnation == heap->GetIncarnation() &&
                 heap->GetChildRegionSequence() == cache.span.sequence;
    Heap::OwnSpan span;
    if (!owned) {
      const HeapRegion* region = nullptr;
      if (heap != nullptr && cache.incarnation == heap->GetIncarnation()) region = heap->FindOwnSpan(p, &span);
      if (region == nullptr) {
        heap = CurrentHeapOfProcess();
        region = heap->FindOwnSpan(p, &span);
      }
      owned = region != nullptr && ServesDefaultOptions(*region);
    }
    if (owned) {
      const uint32_t usable = RegionAllocator::GetUsableSize(p);
      const size_t chunk = size_t{usable} + RegionAllocator::kBlockOverhead;
      if (usable != 0 && chunk <= kCachedChunkLimit) {
        if (cache.heap != heap || cache.incarnation != heap->GetIncarnation()) {
          EmptyCache(cache);
          cache.heap = heap;
          cache.incarnation = heap->GetIncarnation();
          t_cacheFlusher.armed = true;
        }
        if (span.end != 0) cache.span = span;
        if (static_cast<uintptr_t*>(p)[1] == kParkedMark) {
          for (void* parked = cache.head[CacheBin(chunk)]; parked != nullptr; parked = static_cast<void**>(parked)[0]) {
            if (parked == p) return;  // deleted twice: already parked
          }
        }
        if (memory_detail::Park(cache, p, chunk)) return;
      }
    }
  }
  FindHeap(p)->Free(p);
}

void MemoryManager::FlushThreadCache() { EmptyCache(t_cache); }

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
