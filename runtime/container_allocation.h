#pragma once
// The one place where the containers get and return storage. Growth takes the
// container's heap, or the calling thread's current heap when it has none; a
// buffer always goes back to the heap that owns it, whichever that is.

#include <cstddef>
#include <cstdint>

namespace qon {

class Heap;

// bytes > 0; alignment a power of two. Never returns null for a heap that can serve the request.
void* ContainerAllocate(Heap* heap, size_t bytes, uint32_t alignment);
void ContainerFree(void* block);  // null is ignored

}  // namespace qon
