/*
 * Carves heap storage into equally spaced blocks and threads the free ones into a list through
 * their own first bytes. Initialize has to succeed before Allocate yields anything, since it
 * records the heap and the stride that later chunks are built with. Allocate takes the head of a
 * chunk's list and builds a further chunk once all are full, while Free finds the owning chunk by
 * address and pushes the block back. The chunk list and the counts are shared by these methods and
 * change under the lock.
 */
#include "runtime/block_pool.h"

#include <algorithm>

#include "runtime/alloc_options.h"
#include "runtime/atomics.h"
#include "runtime/heap.h"

namespace qon {

BlockPool::~BlockPool() { Shutdown(); }

bool BlockPool::Initialize(Heap* heap, uint32_t initialBlocks, uint32_t blockSize, uint32_t alignment) {
  // Has to come before heap_ is replaced: chunk headers go back through heap_, so a new value
  // would send the old headers to the wrong heap.
  Shutdown();
  ScopedLock guard(lock_);
  heap_ = heap;
  blockSize_ = std::max<uint32_t>(blockSize, 1);  // a free block stores its successor's index
  alignment_ = alignment;
  // Round the stride up to the alignment: a block size that is not a multiple of
  // the alignment would otherwise leave every other block misaligned.
  uint32_t align = 1;
  while (align < alignment) align <<= 1;
  alignment_ = align;
  // The mask works because align is a power of two: 20 bytes at alignment 6 give align 8 and a
  // stride of (20 + 7) & ~7 = 24.
  stride_ = (blockSize_ + align - 1) & ~(align - 1);
  liveCount_ = 0;
  capacity_ = 0;
  firstChunk_ = currentChunk_ = nullptr;
  initialized_ = true;
  if (!Reserve(initialBlocks)) {
    ReturnAllChunks();
    liveCount_ = 0;
    capacity_ = 0;
    initialized_ = false;
    return false;
  }
  return true;
}

BlockPool::Chunk* BlockPool::MakeChunk(uint32_t blocks) {
  if (heap_ == nullptr || blocks == 0) return nullptr;
  auto* chunk = static_cast<Chunk*>(heap_->Allocate(sizeof(Chunk), AllocOptions::Default()));
  if (chunk == nullptr) return nullptr;
  AllocOptions options = AllocOptions::Default();
  options.alignment = std::max<uint32_t>(alignment_, options.alignment);
  auto* data = static_cast<unsigned char*>(heap_->Allocate(size_t{blocks} * stride_, options));
  if (data == nullptr) {
    heap_->Free(chunk);
    return nullptr;
  }
  chunk->data = data;
  chunk->dataHeap = heap_;
  chunk->previous = chunk->next = nullptr;
  chunk->used = 0;
  chunk->blockCount = blocks;
  chunk->stride = stride_;
  for (uint32_t i = 0; i < blocks; ++i) {
    // Three blocks get the links 1, 2, 255. In a chunk of 255 the last index is 254, so no real
    // link equals the marker.
    data[size_t{i} * stride_] = static_cast<unsigned char>(i + 1 < blocks ? i + 1 : kNoFreeBlock);
  }
  chunk->freeHead = 0;
  return chunk;
}

bool BlockPool::Reserve(uint32_t blocks) {
  Chunk* last = firstChunk_;
  while (last != nullptr && last->next != nullptr) last = last->next;
  while (capacity_ < blocks) {
    // A request for 300 blocks makes chunks of 255 and 45. On failure the chunks already linked
    // stay in the list for Initialize to return.
    Chunk* chunk = MakeChunk(std::min(blocks - capacity_, kMaxBlocksPerChunk));
    if (chunk == nullptr) return false;
    AtomicAdd(&capacity_, chunk->blockCount);
    chunk->previous = last;
    if (last != nullptr) {
      last->next = chunk;
    } else {
      firstChunk_ = chunk;
    }
    last = chunk;
    if (currentChunk_ == nullptr) currentChunk_ = chunk;
  }
  return true;
}

void* BlockPool::Allocate() {
  ScopedLock guard(lock_);
  if (!initialized_) return nullptr;
  // The current chunk is tried first, so the list is walked only when that one is full.
  Chunk* chunk = currentChunk_;
  if (chunk == nullptr || chunk->used == chunk->blockCount) {
    chunk = firstChunk_;
    while (chunk != nullptr && chunk->used == chunk->blockCount) chunk = chunk->next;
    if (chunk == nullptr) {
      chunk = MakeChunk(kMaxBlocksPerChunk);
      if (chunk == nullptr) return nullptr;
      chunk->next = firstChunk_;
      if (firstChunk_ != nullptr) firstChunk_->previous = chunk;
      firstChunk_ = chunk;
      AtomicAdd(&capacity_, chunk->blockCount);
    }
    currentChunk_ = chunk;
  }
  unsigned char* block = chunk->data + size_t{chunk->freeHead} * chunk->stride;
  // The link has to be read here, before the caller gets the block and overwrites its first byte.
  chunk->freeHead = *block;
  ++chunk->used;
  AtomicIncrement(&liveCount_);
  return block;
}

void BlockPool::Free(void* p) {
  if (p == nullptr) return;
  ScopedLock guard(lock_);
  auto* block = static_cast<unsigned char*>(p);
  for (Chunk* chunk = firstChunk_; chunk != nullptr; chunk = chunk->next) {
    const unsigned char* end = chunk->data + size_t{chunk->blockCount} * chunk->stride;
    if (block < chunk->data || block >= end) continue;
    const size_t offset = static_cast<size_t>(block - chunk->data);
    // With a stride of 32, an address one byte into a block has offset 1 and is ignored.
    if (offset % chunk->stride != 0 || chunk->used == 0) return;  // not the start of a block handed out
    // With an empty list the block becomes the only free one; `used`, not the
    // marker, says whether the chunk has room.
    if (chunk->freeHead != kNoFreeBlock) *block = chunk->freeHead;
    chunk->freeHead = static_cast<uint8_t>(offset / chunk->stride);
    --chunk->used;
    AtomicDecrement(&liveCount_);
    return;
  }
}

void BlockPool::ReturnAllChunks() {
  Chunk* chunk = firstChunk_;
  while (chunk != nullptr) {
    // Read before the header that holds it is freed.
    Chunk* next = chunk->next;
    if (chunk->dataHeap != nullptr) chunk->dataHeap->Free(chunk->data);
    chunk->dataHeap = nullptr;
    heap_->Free(chunk);
    chunk = next;
  }
  firstChunk_ = currentChunk_ = nullptr;
}

void BlockPool::Reset() {
  ScopedLock guard(lock_);
  ReturnAllChunks();
  liveCount_ = 0;
  capacity_ = 0;
}

void BlockPool::Shutdown() {
  ScopedLock guard(lock_);
  if (!initialized_) return;
  ReturnAllChunks();
  liveCount_ = 0;
  capacity_ = 0;
  initialized_ = false;
}

uint32_t BlockPool::GetChunkCount() const {
  ScopedLock guard(const_cast<CriticalSection&>(lock_));
  uint32_t count = 0;
  for (const Chunk* chunk = firstChunk_; chunk != nullptr; chunk = chunk->next) ++count;
  return count;
}

}  // namespace qon
