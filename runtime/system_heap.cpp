/*
 * Backs a heap with page mappings and lets the base class carve blocks out of them. An allocation
 * first makes sure that some region matches its options, then takes the base class's path. Each
 * mapping obtained is recorded in a fixed table, which release and size lookups search by base
 * address. The memory queries report the platform's figures, not the heap's own regions.
 */
#include "runtime/system_heap.h"

#include <algorithm>

#include "platform/virtual_memory.h"

namespace qon {

namespace {

// Clamps where a plain cast would wrap: 5 GiB gives 0xFFFFFFFF, not 1 GiB.
uint32_t Saturate(uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value); }

// Page protection from the access bits: without read nothing but execute is
// possible; write implies read.
uint32_t PageAccess(uint32_t accessFlags) {
  const bool read = (accessFlags & kAccessRead) != 0;
  const bool write = (accessFlags & kAccessWrite) != 0;
  const bool execute = (accessFlags & kAccessExecute) != 0;
  uint32_t access = execute ? platform::kPageExecute : 0;
  if (read) access |= platform::kPageRead | (write ? platform::kPageWrite : 0);
  return access;
}

}  // namespace

SystemHeap::SystemHeap(const char* name, uint32_t flags, MemoryManager* manager) {
  InitializeNoRegion(name, flags, nullptr, manager);
}

SystemHeap::~SystemHeap() { MarkShutDown(); }

void SystemHeap::Shutdown() { MarkShutDown(); }

void* SystemHeap::DoAllocate(size_t size, const AllocOptions& options) {
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  bool matched = false;
  // One matching region is enough, even a full one: growing beyond it is left to the base class.
  for (uint32_t i = 0; i < count && !matched; ++i) matched = regions_[i].options.Matches(options);
  if (!matched) {
    // Keeps the 32-bit sum on the next line from wrapping.
    if (size > 0xFFFFFFFFu - kGrowthSlack) return nullptr;
    const uint32_t first = std::max<uint32_t>(static_cast<uint32_t>(size) + kGrowthSlack, kMinRegionSize);
    DoAddRegion(first, options, true);
  }
  return Heap::DoAllocate(size, options);
}

// Regions double with the heap (up to kMaxGrowthStep), so 32 regions are never
// the limit of a test process that allocates before any other heap exists.
uint32_t SystemHeap::GetGrowthSize(const HeapRegion& candidate, size_t request) const {
  const uint32_t base = Heap::GetGrowthSize(candidate, request);
  // A zero from the base class is passed on, not raised to the heap's total.
  if (base == 0) return 0;
  // 64 bits wide, since several 32-bit region sizes can add up to more than 4 GiB.
  uint64_t total = 0;
  const uint32_t count = regionCount_.load(std::memory_order_relaxed);
  for (uint32_t i = 0; i < count; ++i) total += regions_[i].size;
  // Two regions of 1 MiB ask for at least 2 MiB more; at a total of 3 GiB the step stays at 1 GiB.
  // A larger base value wins.
  return std::max<uint32_t>(base, static_cast<uint32_t>(std::min<uint64_t>(total, kMaxGrowthStep)));
}

void* SystemHeap::AcquireRegionMemory(uint32_t size, const AllocOptions& options) {
  // The region allocator keeps its state and block headers inside the region, so a
  // region it cannot write to could never be managed: refuse it instead of faulting.
  if ((options.accessFlags & (kAccessRead | kAccessWrite)) != (kAccessRead | kAccessWrite)) return nullptr;
  // Rounding can itself leave the 32-bit range: with 4 KiB pages, 0xFFFFF001 becomes 0x100000000.
  const size_t rounded = platform::RoundUpToPages(size);
  if (rounded > 0xFFFFFFFFu) return nullptr;  // region sizes are 32-bit
  Mapping* slot = nullptr;
  for (Mapping& mapping : mappings_) {
    if (mapping.base == nullptr) {
      slot = &mapping;
      break;
    }
  }
  // The entry is found before anything is mapped, so a full table leaves no mapping without a
  // record.
  if (slot == nullptr) return nullptr;
  void* base = platform::AllocateVirtualMemory(rounded, PageAccess(options.accessFlags));
  if (base == nullptr) return nullptr;
  *slot = Mapping{base, rounded};
  return base;
}

void SystemHeap::ReleaseRegionMemory(void* base, const AllocOptions& /*options*/) {
  for (Mapping& mapping : mappings_) {
    // Free entries hold a null base, so without the second test a null argument would match one of
    // them.
    if (mapping.base == base && base != nullptr) {
      platform::FreeVirtualMemory(mapping.base, mapping.size);
      // A null base makes the entry available to AcquireRegionMemory again.
      mapping = Mapping{};
      return;
    }
  }
}

// Gives the page-rounded size, not the requested one: with 4 KiB pages, 5000 bytes report 8192.
// The cast loses nothing, because AcquireRegionMemory refuses larger mappings.
uint32_t SystemHeap::GetRegionMemorySize(void* base, const AllocOptions& /*options*/) {
  for (const Mapping& mapping : mappings_) {
    if (mapping.base == base && base != nullptr) return static_cast<uint32_t>(mapping.size);
  }
  return 0;
}

// A memory kind other than exactly virtual or physical yields 0.
uint32_t SystemHeap::GetSize(const AllocOptions& options) {
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  if (options.memoryKind == kMemoryKindVirtual) return Saturate(status.totalVirtual);
  if (options.memoryKind == kMemoryKindPhysical) return Saturate(status.totalPhysical);
  return 0;
}

uint32_t SystemHeap::GetTotalSize() {
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  return Saturate(status.totalVirtual + status.totalPhysical);
}

uint32_t SystemHeap::GetFree(const AllocOptions& options) {
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  if (options.memoryKind == kMemoryKindVirtual) return Saturate(status.availableVirtual);
  if (options.memoryKind == kMemoryKindPhysical) return Saturate(status.availablePhysical);
  return 0;
}

uint32_t SystemHeap::GetTotalFree() {
  const platform::MemoryStatus status = platform::QueryMemoryStatus();
  // Clamped once, after the addition.
  return Saturate(status.availableVirtual + status.availablePhysical);
}

}  // namespace qon
