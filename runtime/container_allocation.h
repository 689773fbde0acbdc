#pragma once
// The one place where the containers get and return storage. Growth takes the
// container's heap, or the calling thread's current heap when it has none; a
// buffer always goes back to the heap that owns it, whichever that is.
// Sanitizer and fuzzing builds (ZEMBROLIA_MALLOC_NEW) use malloc instead, as
// global new does there, so that the sanitizer sees every container buffer.

#include <cstddef>
#include <cstdint>

namespace qon {

class Heap;

// bytes > 0; alignment a power of two. A heap that cannot serve the request ends the
// program with a message: the containers have no failure path.
void* ContainerAllocate(Heap* heap, size_t bytes, uint32_t alignment);
void ContainerFree(void* block);  // null is ignored

}  // namespace qon
