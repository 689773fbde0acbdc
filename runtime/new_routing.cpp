// Global operator new and delete. In the normal build every form goes through
// the memory manager: the calling thread's current heap and options, blocks at
// least 16-byte aligned. Builds that define ZEMBROLIA_MALLOC_NEW (sanitizers,
// fuzzing) send them straight to malloc and free so the sanitizer sees every
// block with its own bookkeeping (leaks, a quarantine for freed blocks). A test
// program of those builds that checks the heaps themselves defines
// zem_new_through_heaps() to return true: its new and delete then take the
// normal build's path, and the region allocator's marks show the sanitizer
// which of those bytes are live.
//
// A throwing new that cannot be served ends the program with a message naming
// the heap and the size: returning null into a constructor would only move the
// crash somewhere harder to read. The nothrow forms return null.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <unistd.h>

#include "runtime/memory_manager.h"

#ifdef ZEMBROLIA_MALLOC_NEW
// Weak: a program's own definition wins. It must answer the same all along.
extern "C" [[gnu::weak]] bool zem_new_through_heaps() { return false; }
#endif

namespace {

constexpr size_t kNewAlignment = 16;

[[noreturn]] void OutOfMemory(const char* heapName, size_t size) {
  // No allocation here: format into the stack and write straight to stderr.
  char text[256];
  const int length = std::snprintf(text, sizeof(text), "qon: out of memory: heap \"%s\" cannot allocate %zu bytes\n",
                                   heapName != nullptr ? heapName : "?", size);
  if (length > 0) {
    const ssize_t written = write(2, text, static_cast<size_t>(length) < sizeof(text) ? length : sizeof(text) - 1);
    (void)written;
  }
  std::abort();
}

#ifdef ZEMBROLIA_MALLOC_NEW
bool ThroughHeaps() {
  static const bool throughHeaps = zem_new_through_heaps();
  return throughHeaps;
}
#else
constexpr bool ThroughHeaps() { return true; }
#endif

void* Malloc(size_t size, size_t alignment) {
  if (alignment <= kNewAlignment) return std::malloc(size != 0 ? size : 1);
  const size_t rounded = (size + alignment - 1) & ~(alignment - 1);
  return std::aligned_alloc(alignment, rounded != 0 ? rounded : alignment);
}

void* TryNew(size_t size, size_t alignment, const char** heapName) {
  if (!ThroughHeaps() || !qon::MemoryManager::IsRoutingEnabled()) {
    *heapName = "malloc";
    return Malloc(size, alignment);
  }
  return qon::MemoryManager::Instance().AllocateForNew(size, alignment, heapName);
}

void RoutedDelete(void* p) {
  if (!ThroughHeaps()) {
    std::free(p);
    return;
  }
  if (p == nullptr || !qon::MemoryManager::IsRoutingEnabled()) return;
  qon::MemoryManager::Instance().FreeForDelete(p);
}

void* NewOrDie(size_t size, size_t alignment) {
  const char* heapName = nullptr;
  void* p = TryNew(size, alignment, &heapName);
  if (p == nullptr) OutOfMemory(heapName, size);
  return p;
}

void* NewOrNull(size_t size, size_t alignment) noexcept {
  const char* heapName = nullptr;
  return TryNew(size, alignment, &heapName);
}

}  // namespace

void* operator new(size_t size) { return NewOrDie(size, kNewAlignment); }
void* operator new[](size_t size) { return NewOrDie(size, kNewAlignment); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, kNewAlignment); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size, kNewAlignment); }
void* operator new(size_t size, std::align_val_t alignment) { return NewOrDie(size, static_cast<size_t>(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) {
  return NewOrDie(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NewOrNull(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return NewOrNull(size, static_cast<size_t>(alignment));
}

void operator delete(void* p) noexcept { RoutedDelete(p); }
void operator delete[](void* p) noexcept { RoutedDelete(p); }
void operator delete(void* p, size_t) noexcept { RoutedDelete(p); }
void operator delete[](void* p, size_t) noexcept { RoutedDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { RoutedDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { RoutedDelete(p); }
void operator delete(void* p, std::align_val_t) noexcept { RoutedDelete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RoutedDelete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { RoutedDelete(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { RoutedDelete(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { RoutedDelete(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { RoutedDelete(p); }
