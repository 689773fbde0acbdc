/*
 * Derives options from the shared defaults with one alignment changed, and looks up the page size
 * by memory kind.
 */
#include "runtime/alloc_options.h"

#include "platform/virtual_memory.h"

namespace qon {

AllocOptions::AllocOptions(uint32_t alignment_) : AllocOptions(Default()) { alignment = alignment_; }

uint32_t GetPageSize(uint32_t memoryKind) {
  return memoryKind == kMemoryKindVirtual ? static_cast<uint32_t>(platform::GetSystemPageSize()) : 0;
}

}  // namespace qon
