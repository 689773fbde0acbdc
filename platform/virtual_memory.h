#pragma once
// Virtual memory over mmap: whole pages, reserved and committed at once,
// returned whole, and the memory-status queries.

#include <cstddef>
#include <cstdint>

namespace platform {

// Access bits of a mapping; the attribute bits (no-cache, write-combine, guard)
// have no user-space counterpart here and are ignored.
constexpr uint32_t kPageRead = 1;
constexpr uint32_t kPageWrite = 2;
constexpr uint32_t kPageExecute = 4;

struct MemoryStatus {
  uint64_t totalPhysical = 0;
  uint64_t availablePhysical = 0;
  uint64_t totalVirtual = 0;      // physical memory plus swap: what can be committed
  uint64_t availableVirtual = 0;
};

size_t GetSystemPageSize();                                   // cached after the first call
size_t RoundUpToPages(size_t size);                           // 0 stays 0
void* AllocateVirtualMemory(size_t size, uint32_t access);    // zero-filled pages, or null; size rounded up to pages
void FreeVirtualMemory(void* base, size_t size);              // size as passed to AllocateVirtualMemory
MemoryStatus QueryMemoryStatus();

}  // namespace platform
