#include "runtime/alloc_options.h"

#include "platform/virtual_memory.h"

namespace qon {

AllocOptions::AllocOptions(uint32_t alignment_) : AllocOptions(Default()) { alignment = alignment_; }

const AllocOptions& AllocOptions::Default() {
  static const AllocOptions options(8, kMemoryKindVirtual, kAccessRead | kAccessWrite, GetPageSize(kMemoryKindVirtual));
  return options;
}

uint32_t GetPageSize(uint32_t memoryKind) {
  return memoryKind == kMemoryKindVirtual ? static_cast<uint32_t>(platform::GetSystemPageSize()) : 0;
}

}  // namespace qon
