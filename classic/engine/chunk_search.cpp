#include "classic/engine/chunk_search.h"

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

// Returns the first child at or after cursor.position whose tag matches, leaving
// the cursor on it; null at the end. A child shorter than its header or longer
// than what is left of the container stops the engine.
const uint8_t* searchFrom(ChunkCursor& cursor, uint32_t tag) {
  if (!cursor.container) return nullptr;
  while (cursor.position <= cursor.end && cursor.end - cursor.position >= format::kBlockHeaderSize) {
    const uint8_t* child = cursor.container + cursor.position;
    const uint32_t length = qon::LoadBE32(child + 4);
    if (length < format::kBlockHeaderSize || length > cursor.end - cursor.position) {
      fatalError("'%s' Not found in %03d... illegal block len %ld", tagText(tag), vraskState().currentRoom,
                 static_cast<long>(length));
    }
    if (qon::LoadLE32(child) == tag) return child;
    cursor.position += length;
  }
  cursor.container = nullptr;
  return nullptr;
}

const uint8_t* find(ChunkCursor& cursor, uint32_t tag, const uint8_t* container) {
  if (container) {
    cursor.container = container;
    cursor.position = format::kBlockHeaderSize;
    cursor.end = qon::LoadBE32(container + 4);
  } else if (cursor.container) {
    // Continue after the child returned last time (its length was checked then).
    cursor.position += qon::LoadBE32(cursor.container + cursor.position + 4);
  }
  return searchFrom(cursor, tag);
}

}  // namespace

const uint8_t* findChunk(uint32_t tag, const uint8_t* container) { return find(vraskState().chunkA, tag, container); }

const uint8_t* findChunkB(uint32_t tag, const uint8_t* container) { return find(vraskState().chunkB, tag, container); }

const uint8_t* findOffsetEntry(const uint8_t* container, int n) {
  // Own cursors: a lookup must not disturb a search the caller has running.
  ChunkCursor outer{container, format::kBlockHeaderSize, qon::LoadBE32(container + 4)};
  const uint8_t* wrap = searchFrom(outer, format::kTagWRAP);
  if (!wrap) return nullptr;
  ChunkCursor inner{wrap, format::kBlockHeaderSize, qon::LoadBE32(wrap + 4)};
  const uint8_t* offs = searchFrom(inner, format::kTagOFFS);
  if (!offs) return nullptr;
  const uint32_t entries = (qon::LoadBE32(offs + 4) - format::kBlockHeaderSize) / 4;
  if (n < 0 || static_cast<uint32_t>(n) >= entries) return nullptr;
  // Entries count from the OFFS chunk's first byte; one that points outside the
  // container is treated as absent rather than followed.
  const uint64_t target = static_cast<uint64_t>(offs - container) +
                          qon::LoadLE32(offs + format::kBlockHeaderSize + 4 * static_cast<uint32_t>(n));
  if (target > outer.end || outer.end - target < format::kBlockHeaderSize) return nullptr;
  return container + target;
}

const char* tagText(uint32_t tag) {
  char* text = vraskState().tagTextBuffer;
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(tag >> (8 * i));
  text[4] = 0;
  return text;
}

}  // namespace vrask
