#include "runtime/container_allocation.h"

#include <cstdlib>

namespace qon {

void* ContainerAllocate(Heap* /*heap*/, size_t bytes, uint32_t alignment) {
  const size_t align = alignment < alignof(std::max_align_t) ? alignof(std::max_align_t) : alignment;
  return std::aligned_alloc(align, (bytes + align - 1) / align * align);
}

void ContainerFree(void* block) { std::free(block); }

}  // namespace qon
