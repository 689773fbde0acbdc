/*
 * Keeps the game's resources in one heap under a type and a number, and makes room by throwing out
 * those unused for longest. getGlob loads a missing resource of a directory type. allocGlob goes
 * through allocWithPurge, which has purgeOneGlob free one block at a time until the new one fits.
 * The flags byte of each entry holds a lock bit and an age that steers this choice: use sets it to
 * 1 and ageGlobs raises it. A type must be registered before its numbers are accepted.
 */
#include "classic/engine/resource_memory.h"

#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/vrask_state.h"

namespace vrask {

namespace {

ResourceMemoryState& res() { return vraskState().resources; }

bool validType(int type) { return type >= 1 && type < kResourceTypeLimit; }

// Null for a bad type or number. Number 0 passes here, though the purging and ageing loops start
// at 1.
ResourceTypeTable* tableOf(int type, int number) {
  if (!validType(type)) return nullptr;
  ResourceTypeTable& table = res().types[type];
  if (number < 0 || number >= table.count) return nullptr;
  return &table;
}

bool soundBusy(int number) {
  const auto busy = vraskState().queries.soundBusy;
  return busy && busy(number);
}

// The loaded resource of greatest age that may go now; false when none.
bool findPurgeCandidate(int* bestType, int* bestNumber) {
  int bestAge = 0;
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    ResourceTypeTable& table = res().types[type];
    // Only directory types can be loaded again by getGlob, so nothing else is purged.
    if (!table.directory) continue;
    for (int number = 1; number < table.count; ++number) {
      if (!table.address[number]) continue;
      const int age = table.flags[number] & kGlobAgeMask;
      // As bestAge starts at 0, an entry of age 0 is never chosen. Among equal ages the first one
      // found wins.
      if (age <= bestAge) continue;
      if (type == kResCharset && number == 1) continue;
      if ((table.flags[number] & kGlobLocked) && !res().lockedMayGo) continue;
      // A sound in use stays even when inUseMayGo is set; other types in use may then go.
      if (IsGlobInUse(type, number) && (type == kResSound || !res().inUseMayGo)) continue;
      bestAge = age;
      *bestType = type;
      *bestNumber = number;
    }
  }
  return bestAge > 0;
}

}  // namespace

const char* resourceTypeName(int type) { return validType(type) ? res().types[type].name : ""; }

// Replaces the type's whole table. The name is kept as a pointer, so it must outlive the table.
void registerResourceType(int type, uint32_t tag, int count, const char* name, bool directory) {
  if (count > format::kMaxResourceCount) fatalError("Too many %ss (%d) in directory", name, count);
  ResourceTypeTable& table = res().types[type];
  table = ResourceTypeTable{};
  table.count = static_cast<uint16_t>(count);
  table.tag = tag;
  table.name = name;
  table.directory = directory;
  table.address.assign(count, nullptr);
  table.flags.assign(count, 0);
  if (directory) {
    table.rooms.assign(count, 0);
    table.offsets.assign(count, 0);
  }
}

void checkGlobType(int type, int number, const char* name) {
  if (!tableOf(type, number)) fatalError("%s Illegal Glob type %d num %d", name, type, number);
}

uint8_t* allocGlob(int type, int number, int32_t size) {
  if (size < 0 || static_cast<uint32_t>(size) > format::kMaxResourceSize) {
    fatalError("Invalid size allocating %s %d size %ld", resourceTypeName(type), number, static_cast<long>(size));
  }
  checkGlobType(type, number, "Allocating");
  // The old block goes first, so its contents are lost even when the size is unchanged. The lock
  // bit survives in the flags.
  if (isGlobLoaded(type, number)) freeGlob(type, number);
  uint8_t* bytes = allocWithPurge(type, number, static_cast<uint32_t>(size));
  if (!bytes) {
    const uint32_t totalFree = heapTotalFree();
    fatalError("OUT OF MEMORY(%s %d)! total %dK need %ldK free %ldK", resourceTypeName(type), number,
               vraskState().heap.sizeKb, static_cast<long>(size / 1024), static_cast<long>(totalFree / 1024));
  }
  // The whole block, padding included: a savegame writes blocks whole.
  std::memset(bytes, 0, getGlobSize(type, number));
  ResourceTypeTable& table = res().types[type];
  table.flags[number] = static_cast<uint8_t>((table.flags[number] & kGlobLocked) | 1);
  return bytes;
}

// Tries three times, each time with more allowed to go: first only unlocked resources not in use,
// then locked ones, then those in use. findPurgeCandidate reads the two switches from the shared
// state, so they are cleared again before a block is returned.
uint8_t* allocWithPurge(int type, int number, uint32_t size) {
  const uint32_t need = size + kHeapBlockHeader;
  ResourceMemoryState& r = res();
  r.lockedMayGo = false;
  r.inUseMayGo = false;
  for (int widening = 0; widening < 3; ++widening) {
    if (widening == 1) r.lockedMayGo = true;
    if (widening == 2) r.inUseMayGo = true;
    // Stops when enough is free in total or nothing more may go; heapAlloc can still fail after
    // that, which leads to the next widening.
    while (heapTotalFree() < need && purgeOneGlob()) {
    }
    if (uint8_t* bytes = heapAlloc(type, number, size)) {
      r.lockedMayGo = false;
      r.inUseMayGo = false;
      return bytes;
    }
  }
  fatalError("unable to alloc (%d,%d,%d)", type, number, static_cast<int>(size));
}

bool purgeOneGlob() {
  int type = 0;
  int number = 0;
  if (!findPurgeCandidate(&type, &number)) return false;
  freeGlob(type, number);
  uint8_t& flags = res().types[type].flags[number];
  // The age drops to 0 but the lock stays, so a resource loaded again through allocGlob is still
  // locked.
  flags &= kGlobLocked;
  return true;
}

// Fetching counts as use and sets the age back to 1. The pointer holds only until a later
// allocation, which may move or purge the block.
uint8_t* getGlob(int type, int number) {
  ResourceTypeTable* table = tableOf(type, number);
  if (!table) return nullptr;
  if (!table->address[number] && table->directory) ensureLoaded(type, number);
  // Loading allocates and may move blocks: the entry is read again.
  if (!table->address[number]) return nullptr;
  table->flags[number] = static_cast<uint8_t>((table->flags[number] & kGlobLocked) | 1);
  return table->address[number] + kHeapBlockHeader;
}

uint8_t* getGlobData(int type, int number) {
  uint8_t* bytes = getGlob(type, number);
  return bytes ? bytes + 12 : nullptr;
}

// May exceed the size asked for, because padding counts. Gives 0 for a resource not loaded,
// without loading it.
uint32_t getGlobSize(int type, int number) {
  ResourceTypeTable* table = tableOf(type, number);
  if (!table || !table->address[number]) return 0;
  return heapBlockSize(table->address[number]) - kHeapBlockHeader;
}

void freeGlob(int type, int number) {
  ResourceTypeTable* table = tableOf(type, number);
  if (!table || !table->address[number]) return;
  // Held to the end of the function, so it covers both the freeing and the clearing of the
  // address.
  const SoundBlockLock soundLock(type == kResSound);
  heapFree(table->address[number]);
  table->address[number] = nullptr;
}

void freeGlobType(int type) {
  if (!validType(type)) return;
  res().types[type] = ResourceTypeTable{};
}

bool isGlobLoaded(int type, int number) {
  ResourceTypeTable* table = tableOf(type, number);
  return table && table->address[number] != nullptr;
}

bool IsGlobLocked(int type, int number) {
  checkGlobType(type, number, "IsGlobLocked");
  return (res().types[type].flags[number] & kGlobLocked) != 0;
}

bool IsGlobInUse(int type, int number) {
  checkGlobType(type, number, "IsGlobInUse");
  const EngineQueries& queries = vraskState().queries;
  switch (type) {
    case kResRoom:
      return number == vraskState().currentRoom;
    case kResScript:
      return queries.scriptInSlot && queries.scriptInSlot(number);
    case kResCostume:
      return queries.costumeWorn && queries.costumeWorn(number);
    case kResSound:
      return soundBusy(number);
    default:
      // These types count as in use for as long as they are loaded. The test relies on their
      // numbers being consecutive.
      if (type >= kResInventory && type <= kResScaleTable) return isGlobLoaded(type, number);
      return false;
  }
}

void setGlobFlags(int type, int number, uint8_t value) {
  ResourceTypeTable* table = tableOf(type, number);
  if (!table) return;
  // The old lock bit is always kept, so this call can set a lock but not remove one.
  table->flags[number] = static_cast<uint8_t>((table->flags[number] & kGlobLocked) | value);
}

void ageGlobs() {
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    ResourceTypeTable& table = res().types[type];
    for (int number = 1; number < table.count; ++number) {
      uint8_t& flags = table.flags[number];
      const int age = flags & kGlobAgeMask;
      // Age 0 stays 0, and 126 becomes 127, where ageing stops.
      if (age >= 1 && age <= 126) flags = static_cast<uint8_t>((flags & kGlobLocked) | (age + 1));
      // A sound still playing is kept as fresh as one just fetched.
      if (type == kResSound && soundBusy(number)) flags = static_cast<uint8_t>((flags & kGlobLocked) | 1);
    }
  }
}

void releaseUnsavedGlobs() {
  for (int type = 1; type < kResourceTypeLimit; ++type) {
    ResourceTypeTable& table = res().types[type];
    for (int number = 1; number < table.count; ++number) {
      if (table.directory) {
        // Directory resources stay loaded and only lose their lock; the other types are freed,
        // apart from the exceptions below.
        table.flags[number] &= static_cast<uint8_t>(~kGlobLocked);
      } else if (type != kResTemp && type != kResBuffer && number != 2) {
        freeGlob(type, number);
      }
    }
  }
}

}  // namespace vrask
