#pragma once
// What kind of memory an allocation wants, and which regions can serve it.

#include <cstdint>

namespace qon {

uint32_t GetPageSize(uint32_t memoryKind);  // system page size for kMemoryKindVirtual, else 0

constexpr uint32_t kMemoryKindVirtual = 1;   // the only kind that allocations use
constexpr uint32_t kMemoryKindPhysical = 2;  // meaningful only to the system heap's statistics

constexpr uint32_t kAccessRead = 1u << 0;
constexpr uint32_t kAccessWrite = 1u << 1;
constexpr uint32_t kAccessExecute = 1u << 2;
constexpr uint32_t kAccessNoCache = 1u << 3;
constexpr uint32_t kAccessWriteCombine = 1u << 4;
constexpr uint32_t kAccessGuard = 1u << 5;
constexpr uint32_t kAccessBitsMask = 7;  // the low three bits; the rest are attributes

struct AllocOptions {
  uint32_t alignment = 0;    // requested alignment in bytes
  uint32_t memoryKind = 0;   // kMemoryKindVirtual or kMemoryKindPhysical
  uint32_t accessFlags = 0;  // kAccess* bits
  uint32_t granularity = 0;  // page size of regions of this kind

  constexpr AllocOptions() = default;
  explicit AllocOptions(uint32_t alignment);  // Default() with another alignment
  constexpr AllocOptions(uint32_t alignment_, uint32_t memoryKind_, uint32_t accessFlags_, uint32_t granularity_)
      : alignment(alignment_), memoryKind(memoryKind_), accessFlags(accessFlags_), granularity(granularity_) {}

  static const AllocOptions& Default() {  // alignment 8, virtual, read + write, system page size
    // Inline: every default allocation asks for it, and a built record costs one test.
    static const AllocOptions options(8, kMemoryKindVirtual, kAccessRead | kAccessWrite, GetPageSize(kMemoryKindVirtual));
    return options;
  }

  // True when a region created with these options can serve `request`: same kind and
  // granularity, the request's access bits a subset of ours, equal attribute bits.
  // The alignment is not compared; the region allocator honours it per block.
  bool Matches(const AllocOptions& request) const {
    return memoryKind == request.memoryKind && granularity == request.granularity &&
           (request.accessFlags & kAccessBitsMask & ~accessFlags) == 0 &&
           (request.accessFlags >> 3) == (accessFlags >> 3);
  }
};

}  // namespace qon
