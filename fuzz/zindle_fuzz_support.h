#pragma once
// Shared by the Zindle fuzz targets: a fresh interpreter record with a data
// heap and no files, and a room placed in the heap from given bytes, so that
// the decoding code runs on arbitrary data inside the interpreter's guard.

#include <cstdint>
#include <cstring>

#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/zindle_format.h"
#include "zindle/zindle_state.h"

namespace zindle_fuzz {

// withHeap: a 256 KB data heap, room for a room, a costume and the view.
inline void FreshInterpreter(bool withHeap = true) {
  zindle::ZindleResetRecord();
  zindle::ZindleState& s = zindle::ZindleCreateState();
  if (withHeap) zindle::ZindleHeapInit(256 * 1024);
  for (uint8_t& age : s.tables.roomAge) age = 1;
  for (int a = 0; a < zindle::kActors; ++a) {
    s.actors[a] = zindle::Actor{};
    for (int i = 0; i < 16; ++i) s.actors[a].remap[i] = static_cast<uint8_t>(i * 17);
  }
  s.scripts.vars[12] = 11;
  s.index.roomCount = 2;
}

// A block of this type and number holding bytes (its first four bytes become
// the block header); false when the bytes cannot make a block.
inline bool PlaceBlock(uint32_t* entry, uint8_t type, uint8_t number, const uint8_t* bytes, size_t size) {
  if (size < zindle::fmt::kRecordHeader || size > static_cast<size_t>(zindle::fmt::kMaxRecordSize)) return false;
  const uint32_t block = zindle::ZindleAlloc(static_cast<uint32_t>(size));
  if (block == 0) return false;
  uint8_t* b = zindle::ZindleBlock(block);
  std::memcpy(b + zindle::fmt::kRecordHeader, bytes + zindle::fmt::kRecordHeader, size - zindle::fmt::kRecordHeader);
  b[2] = type;
  b[3] = number;
  *entry = block;
  return true;
}

// Makes the bytes room 1, loaded and current.
inline bool PlaceRoom(const uint8_t* bytes, size_t size) {
  zindle::ZindleState& s = zindle::zs();
  if (!PlaceBlock(&s.tables.rooms[0], zindle::kRoomBlock, 1, bytes, size)) return false;
  s.tables.roomAge[1] = 0;
  s.room.loaded = 1;
  s.room.requested = 1;
  return true;
}

}  // namespace zindle_fuzz
