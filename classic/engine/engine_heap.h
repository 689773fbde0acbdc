#pragma once
// The engine heap ("TFH"): one block taken from the host, handed out in 8-byte
// aligned blocks with an 8-byte header (u32 size, u16 resource type, u16
// number). Free blocks hold a u32 link and a u32 size; links are offsets from
// the heap base, so the heap can be inspected and moved as bytes. The free list
// is kept in ascending address order; compaction slides used blocks down and
// re-points the resource tables, so the engine keeps (type, number) across any
// call that may allocate, never an address.

#include <cstdint>

namespace vrask {

inline constexpr uint32_t kHeapNoBlock = 0xFFFFFFFFu;
inline constexpr uint32_t kHeapBlockHeader = 8;
inline constexpr uint32_t kHeapProbeStart = 8388608;
inline constexpr uint32_t kHeapProbeStep = 4096;

struct EngineHeapState {
  uint8_t* base = nullptr;
  uint32_t size = 0;            // bytes
  uint32_t head = kHeapNoBlock; // offset of the first free block
  int sizeKb = 0;
  // Grows whenever a resource table entry may have changed (a block placed,
  // freed or moved, the heap made or released). Code that caches a block's
  // address re-checks the table only when this has moved on.
  uint32_t moves = 0;
};

void initHeap(int kb);                                     // 0 probes the host; kb > 0 asks for kb KB
void releaseHeap();                                        // gives the block back to the host
uint8_t* heapAlloc(int type, int number, uint32_t size);   // block + 8, or null when even compaction fails
void heapFree(uint8_t* block);                             // block = address of the 8-byte header
uint8_t* compactHeap(uint32_t blockSize);                  // 0 compacts everything and returns null
uint32_t heapTotalFree();                                  // walks and checks the free list
uint32_t heapBlockSize(const uint8_t* block);              // recorded size of an allocated block
int heapFreeBlockCount();                                  // free-list length (inspection)

// Holds the sound system's lock (when it installed one and `hold` is true) for
// its lifetime, so the sound timer's thread never sees a sound block half moved,
// half loaded or freed under it.
class SoundBlockLock {
 public:
  explicit SoundBlockLock(bool hold = true);
  ~SoundBlockLock();
  SoundBlockLock(const SoundBlockLock&) = delete;
  SoundBlockLock& operator=(const SoundBlockLock&) = delete;

 private:
  void (*unlock_)() = nullptr;
};

}  // namespace vrask
