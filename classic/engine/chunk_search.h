#pragma once
// Finding chunks by tag inside a resource held whole in memory (header
// included). Two independent cursors let one search run inside another:
// findChunk for the outer search, findChunkB for a search inside a child that
// findChunk returned. A cursor never reads outside the container it was started
// on: a child whose length runs past its container ends the search as illegal.

#include <cstdint>

namespace vrask {

struct ChunkCursor {
  const uint8_t* container = nullptr;  // block the search runs over
  uint32_t position = 0;               // offset of the next child to look at
  uint32_t end = 0;                    // the container's length
};

const uint8_t* findChunk(uint32_t tag, const uint8_t* container);   // null container continues after the last hit
const uint8_t* findChunkB(uint32_t tag, const uint8_t* container);  // same, second cursor
// WRAP/OFFS lookup: the OFFS chunk's address plus its entry n (u32, little-endian), or null.
const uint8_t* findOffsetEntry(const uint8_t* container, int n);
const char* tagText(uint32_t tag);                                   // four characters, zero-terminated (messages only)

}  // namespace vrask
