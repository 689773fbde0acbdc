#pragma once
// The interpreter's data heap: one block of memory (1 MB unless asked
// otherwise) with a first-fit free list in address order, compaction that moves
// blocks and re-points the resource tables, and purging of the least needed
// resources when space runs out.
//
// Blocks are heap offsets (0 = none). A block starts with its u16 size in the
// heap (a multiple of 8, at least 8), its type and its number; the record's
// data follows from byte 4. A free block holds the offset of the next free
// block (u32) and its own size (u32). Anything that allocates may move every
// block: resolve offsets again through the tables afterwards.

#include <cstdint>

namespace zindle {

void ZindleHeapInit(uint32_t size);      // 0 means 1 MB; the whole block becomes one free block
void ZindleHeapRelease();                // frees the memory block; every table must be cleared by the caller
uint32_t ZindleAlloc(uint32_t size);     // first fit, else compaction; 0 when nothing fits
void ZindleFree(uint32_t block);         // merges with free neighbours
uint32_t ZindleCompact(uint32_t size);   // moves blocks down; allocates size when it fits (0: compacts all)
void ZindleFixPointers(uint32_t start, uint32_t length);  // re-points the table entry of every block there
// Allocates, purging unused resources while it fails; fatal error 15 when nothing is left to purge.
uint32_t ZindleAllocOrPurge(uint32_t size);
bool ZindlePurgeOne();                   // one purge round without an allocation; true when something was freed
void ZindleFreeAll();                    // restart and load: everything purgeable, strings and inventory copies freed

uint8_t* ZindleBlock(uint32_t block);    // the block's first byte
uint32_t ZindleBlockSize(uint32_t block);  // its u16 size in the heap
uint32_t ZindleFreeBytes();              // free bytes in all free blocks (tests)
int ZindleFreeBlockCount();              // number of free blocks (tests)

}  // namespace zindle
