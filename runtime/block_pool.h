#pragma once
// Fixed-size blocks handed out from chunks of at most 255 blocks that come from a
// heap. Each free block's first byte holds the index of the next free block of its
// chunk (255 ends the list), so a chunk needs no side table. Chunks are only ever
// returned all together (Reset, Shutdown): an empty chunk stays until then.
//
// Allocate, Free and Reset are serialised by the pool's lock; the live count and
// the capacity can be read without it.

#include <cstdint>

#include "runtime/critical_section.h"

namespace qon {

class Heap;

class BlockPool {
 public:
  static constexpr uint32_t kMaxBlocksPerChunk = 255;  // 255 is the end marker, so not 256
  static constexpr uint8_t kNoFreeBlock = 255;

  BlockPool() = default;
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // Shuts a previous state down, then reserves initialBlocks blocks. When that
  // falls short everything is returned and the pool stays uninitialised (false).
  // Blocks are spaced by the block size rounded up to the alignment (a power of two).
  bool Initialize(Heap* heap, uint32_t initialBlocks, uint32_t blockSize, uint32_t alignment);
  void* Allocate();   // null when no chunk can be made
  void Free(void* p); // a pointer of no chunk is ignored
  void Reset();       // every chunk back to the heap; counts zero; stays initialised
  void Shutdown();    // as Reset, then not initialised

  uint32_t GetLiveCount() const { return __atomic_load_n(&liveCount_, __ATOMIC_ACQUIRE); }
  uint32_t GetCapacity() const { return __atomic_load_n(&capacity_, __ATOMIC_ACQUIRE); }
  uint32_t GetBlockSize() const { return blockSize_; }
  uint32_t GetStride() const { return stride_; }
  uint32_t GetChunkCount() const;  // walks the chunk list under the lock
  bool IsInitialized() const { return initialized_; }

  struct Chunk {
    unsigned char* data;
    Heap* dataHeap;  // where data came from; null once returned
    Chunk* previous;
    Chunk* next;
    uint32_t used;
    uint32_t blockCount;
    uint32_t stride;
    uint8_t freeHead;
  };
  const Chunk* GetFirstChunk() const { return firstChunk_; }

 private:
  bool Reserve(uint32_t blocks);
  Chunk* MakeChunk(uint32_t blocks);  // null when the header or its storage cannot be had
  void ReturnAllChunks();

  volatile uint32_t liveCount_ = 0;
  volatile uint32_t capacity_ = 0;
  uint32_t blockSize_ = 0;
  uint32_t alignment_ = 0;
  uint32_t stride_ = 0;
  Heap* heap_ = nullptr;
  Chunk* firstChunk_ = nullptr;
  Chunk* currentChunk_ = nullptr;
  CriticalSection lock_;
  bool initialized_ = false;
};

}  // namespace qon
