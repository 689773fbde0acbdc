#include "classic/engine/engine_heap.h"

#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"

// g++ says __SANITIZE_ADDRESS__, clang (the fuzz build) answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZEM_POISON_ENGINE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEM_POISON_ENGINE_HEAP 1
#endif
#endif
#if defined(ZEM_POISON_ENGINE_HEAP)
#include <sanitizer/asan_interface.h>
#endif

namespace vrask {

// Sections: free-list access, init and release, allocation, free, compaction, checks.

namespace {

EngineHeapState& heap() { return vraskState().heap; }

// Under AddressSanitizer the heap marks what no reader may touch: the body of
// every free block and a guard after every used block (counted in the block's
// recorded size, never in the size its owner sees). A read past a room,
// costume or charset block, or of a freed one, is then reported like any
// other. Headers stay readable: the heap itself walks them.
#if defined(ZEM_POISON_ENGINE_HEAP)
constexpr uint32_t kGuardBytes = 8;
void poison(uint32_t at, uint32_t count) { ASAN_POISON_MEMORY_REGION(heap().base + at, count); }
void unpoison(uint32_t at, uint32_t count) { ASAN_UNPOISON_MEMORY_REGION(heap().base + at, count); }
#else
constexpr uint32_t kGuardBytes = 0;
void poison(uint32_t, uint32_t) {}
void unpoison(uint32_t, uint32_t) {}
#endif

// Marks the guard at the end of used block `block` of `blockSize` bytes.
void poisonGuard(uint32_t block, uint32_t blockSize) { poison(block + blockSize - kGuardBytes, kGuardBytes); }

// Free block: u32 next (offset from the base, 0 = none: a successor always lies
// above its block, so offset 0 never follows anything), u32 size.
uint32_t nextOf(uint32_t block) { return qon::LoadLE32(heap().base + block); }
uint32_t sizeOf(uint32_t block) { return qon::LoadLE32(heap().base + block + 4); }
void setFree(uint32_t block, uint32_t next, uint32_t size) {
  qon::StoreLE32(heap().base + block, next);
  qon::StoreLE32(heap().base + block + 4, size);
}
uint32_t linkValue(uint32_t block) { return block == kHeapNoBlock ? 0 : block; }
uint32_t followLink(uint32_t next) { return next == 0 ? kHeapNoBlock : next; }

void setNext(uint32_t previous, uint32_t next) {
  if (previous == kHeapNoBlock) {
    heap().head = next;
  } else {
    qon::StoreLE32(heap().base + previous, linkValue(next));
  }
}

uint32_t roundBlock(uint32_t size) {
  uint32_t blockSize = size + kHeapBlockHeader + kGuardBytes;
  if (blockSize < kHeapBlockHeader) blockSize = kHeapBlockHeader;
  return (blockSize + 7) & ~7u;
}

// Takes the front of free block `block` (whose predecessor is `previous`).
// Returns the size actually taken: the whole block when 7 bytes or fewer would remain.
uint32_t takeFront(uint32_t previous, uint32_t block, uint32_t blockSize) {
  const uint32_t freeSize = sizeOf(block);
  const uint32_t next = followLink(nextOf(block));
  if (freeSize - blockSize > 7) {
    const uint32_t rest = block + blockSize;
    unpoison(rest, kHeapBlockHeader);
    setFree(rest, linkValue(next), freeSize - blockSize);
    setNext(previous, rest);
    return blockSize;
  }
  setNext(previous, next);
  return freeSize;
}

uint8_t* finishBlock(uint32_t block, uint32_t blockSize, int type, int number) {
  uint8_t* address = heap().base + block;
  unpoison(block, blockSize - kGuardBytes);
  poisonGuard(block, blockSize);
  qon::StoreLE32(address, blockSize);
  qon::StoreLE16(address + 4, static_cast<uint16_t>(type));
  qon::StoreLE16(address + 6, static_cast<uint16_t>(number));
  ++heap().moves;
  ResourceTypeTable& table = vraskState().resources.types[type];
  if (type > 0 && type < kResourceTypeLimit && static_cast<uint32_t>(number) < table.address.size()) {
    table.address[number] = address;
  }
  return address + kHeapBlockHeader;
}

// Points the resource table at the used blocks slid into [from, to) and marks
// their guards again (the slide went through unmarked memory).
void fixPointers(uint32_t from, uint32_t to) {
  ++heap().moves;
  for (uint32_t block = from; block < to;) {
    uint8_t* address = heap().base + block;
    const int type = qon::LoadLE16(address + 4);
    const int number = qon::LoadLE16(address + 6);
    checkGlobType(type, number, "HEAP FixPointers");
    vraskState().resources.types[type].address[number] = address;
    const uint32_t size = qon::LoadLE32(address);
    poisonGuard(block, size);
    block += size;
  }
}

[[noreturn]] void consistencyError(uint32_t block) {
  fatalError("TFH Heap Consistency Error %p mondo %p", static_cast<void*>(heap().base + block),
             static_cast<void*>(heap().base + heap().size));
}

// Slides the used blocks in [from, to) down to `target`. A sound the driver is
// playing moves alone, with the sound system suspended around the move.
void slideUsedBlocks(uint32_t target, uint32_t from, uint32_t to) {
  const EngineQueries& queries = vraskState().queries;
  bool playingSound = false;
  for (uint32_t block = from; block < to;) {
    const uint32_t size = qon::LoadLE32(heap().base + block);
    if (size < kHeapBlockHeader || size > to - block) consistencyError(block);
    const int type = qon::LoadLE16(heap().base + block + 4);
    if (type == kResSound && queries.soundPlaying && queries.soundPlaying(qon::LoadLE16(heap().base + block + 6))) {
      playingSound = true;
    }
    block += size;
  }
  if (!playingSound) {
    std::memmove(heap().base + target, heap().base + from, to - from);
    return;
  }
  uint32_t runStart = from;
  uint32_t destination = target;
  for (uint32_t block = from; block < to;) {
    const uint32_t size = qon::LoadLE32(heap().base + block);
    const int type = qon::LoadLE16(heap().base + block + 4);
    const bool playing =
        type == kResSound && queries.soundPlaying && queries.soundPlaying(qon::LoadLE16(heap().base + block + 6));
    if (playing) {
      std::memmove(heap().base + destination, heap().base + runStart, block - runStart);
      destination += block - runStart;
      if (queries.suspendSound) queries.suspendSound();
      std::memmove(heap().base + destination, heap().base + block, size);
      if (queries.resumeSound) queries.resumeSound();
      destination += size;
      runStart = block + size;
    }
    block += size;
  }
  std::memmove(heap().base + destination, heap().base + runStart, to - runStart);
}

}  // namespace

void initHeap(int kb) {
  EngineHeapState& h = heap();
  // A size below the probe needs no probe: the probe could only confirm it.
  uint32_t probe = kHeapProbeStart;
  if (kb <= 0 || static_cast<int64_t>(kb) * 1024 >= probe) {
    void* trial = nullptr;
    while (probe > 0 && (trial = SysMalloc(probe)) == nullptr) probe -= kHeapProbeStep;
    if (trial) SysFree(trial);
  }
  int64_t size = probe;
  if (kb > 0 && static_cast<int64_t>(kb) * 1024 < probe) size = static_cast<int64_t>(kb) * 1024;
  if (kb < 0) {
    size = static_cast<int64_t>(probe) - static_cast<int64_t>(-static_cast<int64_t>(kb)) * 1024;
    if (size < 0) size = probe;
  }
  size &= ~static_cast<int64_t>(7);
  h.base = size > 0 ? static_cast<uint8_t*>(SysMalloc(static_cast<size_t>(size))) : nullptr;
  if (!h.base) fatalError("SysMalloc failed");
  h.size = static_cast<uint32_t>(size);
  h.head = 0;
  setFree(0, 0, h.size);
  poison(kHeapBlockHeader, h.size - kHeapBlockHeader);
  h.sizeKb = static_cast<int>(h.size / 1024);
  ++h.moves;
}

void releaseHeap() {
  EngineHeapState& h = heap();
  if (h.base) {
    unpoison(0, h.size);
    SysFree(h.base);
  }
  const uint32_t moves = h.moves;
  h = EngineHeapState{};
  h.moves = moves + 1;
}

uint8_t* heapAlloc(int type, int number, uint32_t size) {
  if (!heap().base) return nullptr;
  const uint32_t blockSize = roundBlock(size);
  uint32_t previous = kHeapNoBlock;
  for (uint32_t block = heap().head; block != kHeapNoBlock; block = followLink(nextOf(block))) {
    if (sizeOf(block) >= blockSize) {
      return finishBlock(block, takeFront(previous, block, blockSize), type, number);
    }
    previous = block;
  }
  uint8_t* compacted = compactHeap(blockSize);
  if (!compacted) return nullptr;
  const uint32_t block = static_cast<uint32_t>(compacted - heap().base);
  return finishBlock(block, qon::LoadLE32(compacted), type, number);
}

void heapFree(uint8_t* address) {
  EngineHeapState& h = heap();
  ++h.moves;
  const uint32_t block = static_cast<uint32_t>(address - h.base);
  uint32_t size = qon::LoadLE32(address);
  uint32_t previous = kHeapNoBlock;
  uint32_t next = h.head;
  while (next != kHeapNoBlock && next < block) {
    previous = next;
    next = followLink(nextOf(next));
  }
  uint32_t following = next;
  if (next != kHeapNoBlock && block + size == next) {
    size += sizeOf(next);
    following = followLink(nextOf(next));
  }
  if (previous != kHeapNoBlock && previous + sizeOf(previous) == block) {
    setFree(previous, linkValue(following), sizeOf(previous) + size);
    poison(block, size);
    return;
  }
  setFree(block, linkValue(following), size);
  setNext(previous, block);
  poison(block + kHeapBlockHeader, size - kHeapBlockHeader);
}

uint8_t* compactHeap(uint32_t blockSize) {
  EngineHeapState& h = heap();
  if (h.head == kHeapNoBlock) return nullptr;
  const SoundBlockLock soundLock;
  for (;;) {
    const uint32_t first = h.head;
    const uint32_t firstSize = sizeOf(first);
    const uint32_t second = followLink(nextOf(first));
    if (second == kHeapNoBlock) return nullptr;
    const uint32_t usedStart = first + firstSize;
    const uint32_t usedLength = second - usedStart;
    unpoison(first, second - first);
    slideUsedBlocks(first, usedStart, second);
    fixPointers(first, first + usedLength);
    const uint32_t merged = first + usedLength;
    setFree(merged, nextOf(second), firstSize + sizeOf(second));
    poison(merged + kHeapBlockHeader, sizeOf(merged) - kHeapBlockHeader);
    h.head = merged;
    if (blockSize != 0 && sizeOf(merged) >= blockSize) break;
  }
  const uint32_t block = h.head;
  const uint32_t taken = takeFront(kHeapNoBlock, block, blockSize);
  qon::StoreLE32(h.base + block, taken);
  return h.base + block;
}

uint32_t heapTotalFree() {
  EngineHeapState& h = heap();
  uint32_t total = 0;
  for (uint32_t block = h.head; block != kHeapNoBlock;) {
    if (block > h.size || h.size - block < kHeapBlockHeader) consistencyError(block);
    const uint32_t size = sizeOf(block);
    if (size == 0) {
      fatalError("TFH size error of 0 at %p mondo %p", static_cast<void*>(h.base + block),
                 static_cast<void*>(h.base + h.size));
    }
    if (size > h.size - block) consistencyError(block);
    total += size;
    const uint32_t next = nextOf(block);
    if (next != 0 && next <= block) {
      fatalError("TFH curBlock %p curBlock->next %p\n", static_cast<void*>(h.base + block),
                 static_cast<void*>(h.base + next));
    }
    block = followLink(next);
  }
  return total;
}

uint32_t heapBlockSize(const uint8_t* block) { return qon::LoadLE32(block) - kGuardBytes; }

SoundBlockLock::SoundBlockLock(bool hold) {
  const EngineQueries& queries = vraskState().queries;
  if (!hold || !queries.lockSound || !queries.unlockSound) return;
  queries.lockSound();
  unlock_ = queries.unlockSound;
}

SoundBlockLock::~SoundBlockLock() {
  if (unlock_) unlock_();
}

int heapFreeBlockCount() {
  int count = 0;
  for (uint32_t block = heap().head; block != kHeapNoBlock; block = followLink(nextOf(block))) ++count;
  return count;
}

}  // namespace vrask
