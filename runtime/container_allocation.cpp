#include "runtime/container_allocation.h"

#include <cstdio>
#include <cstdlib>

#ifndef ZEMBROLIA_MALLOC_NEW
#include "runtime/alloc_options.h"
#include "runtime/heap.h"
#include "runtime/memory_manager.h"
#endif

namespace qon {

namespace {

// The containers have no way to report a failed growth to their callers; writing
// through a null buffer would only crash somewhere harder to read.
[[noreturn]] void ContainerOutOfMemory(size_t bytes) {
  std::fprintf(stderr, "qon: out of memory: a container cannot grow by %zu bytes\n", bytes);
  std::abort();
}

}  // namespace

#ifdef ZEMBROLIA_MALLOC_NEW

void* ContainerAllocate(Heap* /*heap*/, size_t bytes, uint32_t alignment) {
  const size_t align = alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment;
  void* block = std::aligned_alloc(align, (bytes + align - 1) / align * align);
  if (block == nullptr) ContainerOutOfMemory(bytes);
  return block;
}

void ContainerFree(void* block) { std::free(block); }

#else

void* ContainerAllocate(Heap* heap, size_t bytes, uint32_t alignment) {
  if (heap == nullptr) heap = MemoryManager::Instance().GetCurrentHeap();
  void* block = Allocate(bytes, heap, AllocOptions(alignment));
  if (block == nullptr) ContainerOutOfMemory(bytes);
  return block;
}

void ContainerFree(void* block) { MemoryManager::Instance().Free(block); }

#endif

}  // namespace qon
