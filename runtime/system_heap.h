#pragma once
// The root heap, "System": its regions come straight from virtual memory and it
// grows by itself, so it serves requests before any other heap exists. Its regions
// are never given back; shutting it down only marks it so. Regions are always
// readable and writable (the region allocator lives inside them); requests whose
// access bits lack read or write are served only by such a region that matches.

#include <cstddef>
#include <cstdint>

#include "runtime/heap.h"

namespace qon {

class SystemHeap : public Heap {
 public:
  static constexpr uint32_t kMinRegionSize = 1024 * 1024;
  static constexpr uint32_t kMaxGrowthStep = 1024u * 1024 * 1024;  // growth doubles up to regions of this size

  SystemHeap(const char* name, uint32_t flags, MemoryManager* manager);
  ~SystemHeap() override;

  void Shutdown() override;  // only marks the heap shut down

  // Memory-status queries: virtual (physical + swap) or physical memory by kind;
  // values beyond 32 bits saturate.
  uint32_t GetSize(const AllocOptions& options) override;
  uint32_t GetTotalSize() override;
  uint32_t GetFree(const AllocOptions& options) override;
  uint32_t GetTotalFree() override;

 protected:
  void* DoAllocate(size_t size, const AllocOptions& options) override;
  void* AcquireRegionMemory(uint32_t size, const AllocOptions& options) override;
  void ReleaseRegionMemory(void* base, const AllocOptions& options) override;
  uint32_t GetRegionMemorySize(void* base, const AllocOptions& options) override;
  uint32_t GetGrowthSize(const HeapRegion& candidate, size_t request) const override;

 private:
  struct Mapping {
    void* base;
    size_t size;
  };
  // munmap needs the size that VirtualFree did not; one entry per live mapping.
  Mapping mappings_[kMaxRegions + 1] = {};
};

}  // namespace qon
