#include "zindle/data_heap.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "zindle/data_files.h"
#include "zindle/fatal_error.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr uint32_t kHeapPad = 8;  // bytes before the heap, so that offset 0 is never a block

uint32_t roundUp8(uint32_t n) { return n < 8 ? 8 : (n + 7) & ~7u; }

uint8_t* at(uint32_t offset) { return zs().heap.memory + offset; }
uint32_t freeNext(uint32_t block) { return qon::LoadLE32(at(block)); }
uint32_t freeSize(uint32_t block) { return qon::LoadLE32(at(block) + 4); }
void setFree(uint32_t block, uint32_t next, uint32_t size) {
  qon::StoreLE32(at(block), next);
  qon::StoreLE32(at(block) + 4, size);
}

// The table entry that holds blocks of this type and number; null when none does.
uint32_t* tableEntry(uint8_t type, uint8_t number) {
  ResourceTables& t = zs().tables;
  switch (type) {
    case kInventoryBlock: return number < kInventorySlots ? &t.inventory[number] : nullptr;
    case kCostumeBlock: return number <= fmt::kMaxCostume ? &t.costumes[number] : nullptr;
    case kRoomBlock: return number >= 1 && number <= fmt::kMaxRoom ? &t.rooms[number - 1] : nullptr;
    case kStringBlock: return number < kStringEntries ? &t.strings[number] : nullptr;
    case kScriptBlock: return number < fmt::kScripts ? &t.scripts[number] : nullptr;
    case kSoundBlock: return number < fmt::kSounds ? &t.sounds[number] : nullptr;
    default: return nullptr;
  }
}

// Takes size bytes from the front of the free block at `block` whose list
// predecessor is prev (0: the list head).
uint32_t takeFrom(uint32_t prev, uint32_t block, uint32_t size) {
  const uint32_t whole = freeSize(block);
  const uint32_t next = freeNext(block);
  uint32_t follower = next;
  uint32_t taken = whole;
  if (whole - size > 7) {
    follower = block + size;
    setFree(follower, next, whole - size);
    taken = size;
  }
  if (prev == 0) {
    zs().heap.freeHead = follower;
  } else {
    setFree(prev, follower, freeSize(prev));
  }
  // A new block starts zeroed: a record shorter than its rounded size leaves no
  // stale bytes for the code that reads up to the block's end.
  std::memset(at(block), 0, taken);
  qon::StoreLE16(at(block), static_cast<uint16_t>(taken));
  return block;
}

bool purgeRooms() {
  ResourceTables& t = zs().tables;
  int best = 0;
  for (int r = 1; r <= fmt::kMaxRoom; ++r) {
    const uint8_t age = t.roomAge[r];
    if (t.rooms[r - 1] == 0 || age < 1 || age > 126) continue;
    if (best == 0 || age > t.roomAge[best]) best = r;
  }
  if (best == 0) return false;
  const uint32_t block = t.rooms[best - 1];
  t.rooms[best - 1] = 0;
  ZindleFree(block);
  return true;
}

// The first loaded entry from first to last whose use byte is 0.
bool purgeUnused(uint32_t* table, uint8_t* use, int first, int last, int keep) {
  for (int n = first; n <= last; ++n) {
    if (table[n] == 0 || use[n] != 0 || n == keep) continue;
    const uint32_t block = table[n];
    table[n] = 0;
    ZindleFree(block);
    return true;
  }
  return false;
}

bool purgeClass(int which) {
  ZindleState& s = zs();
  ResourceTables& t = s.tables;
  switch (which) {
    case 0: return purgeRooms();
    case 1: {
      const uint16_t ego = s.scripts.vars[0];
      const int egoCostume = ego < kActors ? s.actors[ego].costume : -1;
      return purgeUnused(t.costumes, t.costumeUse, 1, fmt::kMaxCostume, egoCostume);
    }
    case 2: return purgeUnused(t.sounds, t.soundUse, 1, fmt::kSounds - 1, -1);
    default: return purgeUnused(t.scripts, t.scriptUse, 1, fmt::kScripts - 1, -1);
  }
}

// One round: the classes in turn from the rotating start until one frees
// something. The start moves on by one every round.
bool purgeRound() {
  DataHeap& h = zs().heap;
  const uint8_t start = h.purgeClass;
  h.purgeClass = static_cast<uint8_t>((start + 1) & 3);
  for (int i = 0; i < 4; ++i) {
    if (purgeClass((start + i) & 3)) return true;
  }
  return false;
}

}  // namespace

uint8_t* ZindleBlock(uint32_t block) { return at(block); }

uint32_t ZindleBlockSize(uint32_t block) { return qon::LoadLE16(at(block)); }

void ZindleHeapInit(uint32_t size) {
  DataHeap& h = zs().heap;
  if (size == 0) size = kDefaultHeapSize;
  size &= ~7u;
  delete[] h.memory;
  h.memory = new uint8_t[kHeapPad + size];  // blocks are zeroed as they are taken
  h.start = kHeapPad;
  h.end = kHeapPad + size;
  h.sizeKb = size / 1024;
  h.freeHead = h.start;
  setFree(h.start, 0, size);
}

void ZindleHeapRelease() {
  DataHeap& h = zs().heap;
  delete[] h.memory;
  h.memory = nullptr;
  h.start = h.end = h.freeHead = 0;
}

uint32_t ZindleAlloc(uint32_t size) {
  DataHeap& h = zs().heap;
  if (!h.memory) return 0;
  const uint32_t b = roundUp8(size);
  if (b > fmt::kMaxRecordSize) return 0;  // its size would not fit the block's u16
  uint32_t prev = 0;
  for (uint32_t block = h.freeHead; block != 0; prev = block, block = freeNext(block)) {
    if (freeSize(block) >= b) return takeFrom(prev, block, b);
  }
  return ZindleCompact(b);
}

void ZindleFree(uint32_t block) {
  DataHeap& h = zs().heap;
  if (block == 0 || !h.memory) return;
  uint32_t size = ZindleBlockSize(block);
  uint32_t prev = 0;
  uint32_t next = h.freeHead;
  while (next != 0 && next < block) {
    prev = next;
    next = freeNext(next);
  }
  // Merge with the next free block when they touch.
  uint32_t follower = next;
  if (next != 0 && block + size == next) {
    size += freeSize(next);
    follower = freeNext(next);
  }
  setFree(block, follower, size);
  if (prev == 0) {
    h.freeHead = block;
  } else if (prev + freeSize(prev) == block) {
    setFree(prev, follower, freeSize(prev) + size);
  } else {
    setFree(prev, block, freeSize(prev));
  }
}

uint32_t ZindleCompact(uint32_t size) {
  DataHeap& h = zs().heap;
  if (h.freeHead == 0) return 0;
  ZindleBusyBegin();
  uint32_t result = 0;
  while (true) {
    const uint32_t head = h.freeHead;
    const uint32_t next = freeNext(head);
    if (next == 0) break;
    const uint32_t headSize = freeSize(head);
    const uint32_t moved = head + headSize;
    const uint32_t length = next - moved;
    std::memmove(at(head), at(moved), length);
    ++h.compactions;
    zs().scripts.codeLimit = 0;  // the next fetch resolves the code base again
    ZindleFixPointers(head, length);
    const uint32_t joined = head + length;
    setFree(joined, freeNext(next), headSize + freeSize(next));
    h.freeHead = joined;
    if (size != 0 && freeSize(joined) >= size) {
      result = takeFrom(0, joined, size);
      break;
    }
  }
  ZindleBusyEnd();
  return result;
}

void ZindleFixPointers(uint32_t start, uint32_t length) {
  uint32_t block = start;
  const uint32_t end = start + length;
  while (block < end) {
    const uint8_t* b = at(block);
    const uint32_t size = qon::LoadLE16(b);
    if (size < 8) break;  // cannot happen for a heap block; never walk in place
    if (uint32_t* entry = tableEntry(b[2], b[3])) {
      *entry = block;
    } else {
      ZindleDebug("!!! Bad alloc type %d in fixPointers", b[2]);
    }
    block += size;
  }
}

uint32_t ZindleAllocOrPurge(uint32_t size) {
  uint32_t block;
  while ((block = ZindleAlloc(size)) == 0) {
    if (!purgeRound()) {
      ZindleDebug("data heap full: %u bytes asked, %u free", size, ZindleFreeBytes());
      ZindleFatalError(kErrorHeapFull);
    }
  }
  return block;
}

bool ZindlePurgeOne() { return purgeRound(); }

void ZindleFreeAll() {
  ZindleState& s = zs();
  ResourceTables& t = s.tables;
  std::memset(t.roomAge, 1, sizeof(t.roomAge));
  std::memset(t.costumeUse, 0, sizeof(t.costumeUse));
  std::memset(t.scriptUse, 0, sizeof(t.scriptUse));
  std::memset(t.soundUse, 0, sizeof(t.soundUse));
  for (int i = 0; i < kStringEntries; ++i) {
    if (i == kViewBufferEntry || t.strings[i] == 0) continue;
    ZindleFree(t.strings[i]);
    t.strings[i] = 0;
  }
  for (int i = 0; i < kInventorySlots; ++i) {
    if (t.inventory[i] != 0) ZindleFree(t.inventory[i]);
    t.inventory[i] = 0;
    t.inventoryObject[i] = 0;
  }
}

uint32_t ZindleFreeBytes() {
  uint32_t total = 0;
  for (uint32_t block = zs().heap.freeHead; block != 0; block = freeNext(block)) total += freeSize(block);
  return total;
}

int ZindleFreeBlockCount() {
  int count = 0;
  for (uint32_t block = zs().heap.freeHead; block != 0; block = freeNext(block)) ++count;
  return count;
}

}  // namespace zindle
