#include "platform/virtual_memory.h"

#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#if defined(ZEMBROLIA_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

size_t GetSystemPageSize() {
  static const size_t page = [] {
    long value = sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<size_t>(value) : size_t{4096};
  }();
  return page;
}

size_t RoundUpToPages(size_t size) {
  const size_t page = GetSystemPageSize();
  return (size + page - 1) & ~(page - 1);
}

void* AllocateVirtualMemory(size_t size, uint32_t access) {
  if (size == 0) return nullptr;
  const size_t rounded = RoundUpToPages(size);
  if (rounded < size) return nullptr;  // wrapped
  int protection = PROT_NONE;
  if (access & kPageRead) protection |= PROT_READ;
  if (access & kPageWrite) protection |= PROT_WRITE;
  if (access & kPageExecute) protection |= PROT_EXEC;
  void* base = mmap(nullptr, rounded, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
#if defined(ZEMBROLIA_SANITIZE)
  // Our heaps live in these pages and keep pointers to blocks of the C heap
  // (a job record's event, a table's buffer). The leak checker scans only what
  // it allocated itself, so without this every such block looks leaked.
  __lsan_register_root_region(base, rounded);
#endif
  return base;
}

void FreeVirtualMemory(void* base, size_t size) {
  if (base == nullptr || size == 0) return;
#if defined(ZEMBROLIA_SANITIZE)
  __lsan_unregister_root_region(base, RoundUpToPages(size));
#endif
  munmap(base, RoundUpToPages(size));
}

MemoryStatus QueryMemoryStatus() {
  MemoryStatus status;
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return status;
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status.totalPhysical = static_cast<uint64_t>(info.totalram) * unit;
  status.availablePhysical = static_cast<uint64_t>(info.freeram + info.bufferram) * unit;
  status.totalVirtual = status.totalPhysical + static_cast<uint64_t>(info.totalswap) * unit;
  status.availableVirtual = status.availablePhysical + static_cast<uint64_t>(info.freeswap) * unit;
  return status;
}

}  // namespace platform
