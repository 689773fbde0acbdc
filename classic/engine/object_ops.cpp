/*
 * Finds where a script object lives and reads or changes what the engine holds about it. The
 * location is worked out on each request: owner 15 sends the lookup to the current room's table,
 * another owner sends it to the inventory, and the answer picks the resource that holds the
 * object's code. Objects get into the inventory, the flobjects or a verb image by having their
 * chunks copied out of a room block. An allocation may move resources, so these copies keep
 * offsets and sizes, allocate, and then fetch the source again. Full tables and missing chunks are
 * fatal, while the location lookup answers -1.
 */
#include "classic/engine/object_ops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/variables.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/object_images.h"
#include "classic/graphics/walk_boxes.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

using format::kTagCDHD;
using format::kTagOBIM;
using format::kTagIMHD;
constexpr uint32_t kTagFLOB = qon::MakeTag('F', 'L', 'O', 'B');

int objectCount() { return vraskState().data.maxs[format::kMaxsGlobalObjects]; }
int inventorySize() { return vraskState().data.maxs[format::kMaxsInventory]; }

// Also fatal while the owner table is not allocated, so the accessors below can index it directly.
// The text is a format that receives the object number.
void checkObject(int object, const char* text) {
  if (object < 0 || object >= objectCount() || !vraskState().tables.objectOwnerState) fatalError(text, object);
}

// One byte per object: the owner in the low four bits, the state in the high four. Returned by
// reference so that putOwner and putState can replace one half.
uint8_t& ownerState(int object) { return vraskState().tables.objectOwnerState[object]; }

// Four little-endian bytes per object, one bit per class, with class 1 in bit 0.
uint8_t* classWord(int object) { return vraskState().tables.objectClasses + 4 * object; }

}  // namespace

int getClass(int object, int cls) {
  checkObject(object, "object %d out of range in getClass");
  // Bit 7 is dropped first, so 0x85 and 5 name the same class. 0x80 becomes 0 and fails the range
  // check. Class 5 then reads bit 4.
  cls &= 0x7F;
  if (cls < 1 || cls > 32) fatalError("class %d out of range in getClass", cls);
  return (qon::LoadLE32(classWord(object)) >> (cls - 1)) & 1;
}

void putClass(int object, int cls, bool set) {
  checkObject(object, "object %d out of range in putClass");
  cls &= 0x7F;
  if (cls < 1 || cls > 32) fatalError("class %d out of range in putClass", cls);
  // The word is read, changed in one bit and stored whole, so the other 31 classes keep their
  // values. For class 5 the mask is 0x10.
  uint32_t bits = qon::LoadLE32(classWord(object));
  const uint32_t mask = 1u << (cls - 1);
  bits = set ? (bits | mask) : (bits & ~mask);
  qon::StoreLE32(classWord(object), bits);
}

void clearClasses(int object) {
  checkObject(object, "object %d out of range in putClass");
  qon::StoreLE32(classWord(object), 0);
}

int getOwner(int object) {
  checkObject(object, "object %d out of range in getOwner");
  return ownerState(object) & 0x0F;
}

// Changes the owner half only: a byte of 0x34 given owner 15 becomes 0x3F, still state 3. The
// inventory and the room table are not touched, yet objectLocation may answer differently
// afterwards because it goes by the owner.
void putOwner(int object, int owner) {
  checkObject(object, "object %d out of range in putOwner");
  if (owner < 0 || owner > 15) fatalError("owner %d out of range in putOwner", owner);
  ownerState(object) = static_cast<uint8_t>((ownerState(object) & 0xF0) | owner);
}

int getState(int object) {
  checkObject(object, "object %d out of range in getState");
  return ownerState(object) >> 4;
}

void putState(int object, int state) {
  checkObject(object, "object %d out of range in putState");
  if (state < 0 || state > 15) fatalError("state %d out of range in putState", state);
  // The range check above keeps the shifted state inside the high half. State 3 on an object of
  // owner 4 gives 0x34.
  ownerState(object) = static_cast<uint8_t>((ownerState(object) & 0x0F) | (state << 4));
}

// The search starts at slot 0, so a result of 0 is a valid slot and only a negative one means
// absent. Empty slots hold 0.
int inventoryIndexOf(int object) {
  const uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory) return -1;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    if (qon::LoadLE16(inventory + 2 * slot) == object) return slot;
  }
  return -1;
}

int roomObjectCapacity() { return vraskState().data.maxs[format::kMaxsRoomObjects]; }

uint8_t* roomObjectEntry(int index) { return vraskState().tables.roomObjects + kRoomObjectEntryBytes * index; }

// Searched from the last entry down, so a flobject added later answers first.
int roomTableIndex(int object) {
  if (!vraskState().tables.roomObjects) return -1;
  // Entries run from 1 to objectCount, so 0 never comes back as a match and roomIndexOf can use it
  // for "not listed". The object number is at byte 8 of an entry.
  for (int i = vraskState().room.objectCount; i >= 1; --i) {
    if (qon::LoadLE16(roomObjectEntry(i) + 8) == object) return i;
  }
  return -1;
}

namespace {

// The size is big-endian after the four tag bytes and counts the 8-byte header as well, so chunk +
// chunkSize(chunk) is the first byte after the chunk.
uint32_t chunkSize(const uint8_t* chunk) { return qon::LoadBE32(chunk + 4); }

// The CDHD object number of an OBCD chunk, -1 without one.
int codeObjectNumber(const uint8_t* obcd) {
  const uint8_t* header = findChunkB(kTagCDHD, obcd);
  // Ten bytes are the 8-byte chunk header and the two-byte number read below.
  if (!header || chunkSize(header) < 10) return -1;
  return qon::LoadLE16(header + 8);
}

int imageObjectNumber(const uint8_t* obim) {
  const uint8_t* header = findChunkB(kTagIMHD, obim);
  if (!header || chunkSize(header) < 10) return -1;
  return qon::LoadLE16(header + 8);
}

// The room's object count from RMHD, checked against the table.
const uint8_t* residentRoom(int room, const char* noneText, const char* tooManyText, int* count) {
  const int resource = roomResourceOf(room);
  // The room must be loaded before getGlob can return its block. The returned pointer holds until
  // the next allocation, so callers turn what they find into offsets.
  ensureLoaded(kResRoom, resource);
  const uint8_t* block = getGlob(kResRoom, resource);
  if (!block) fatalError("Room %d is not in the data files", room);
  const uint8_t* header = findChunk(format::kTagRMHD, block);
  *count = header && chunkSize(header) >= 14 ? qon::LoadLE16(header + 12) : 0;
  if (*count == 0) fatalError(noneText, room);
  // The format gets the table capacity first and the room second, so tooManyText must name them in
  // that order.
  if (*count > roomObjectCapacity()) fatalError(tooManyText, roomObjectCapacity(), room);
  return block;
}

// Walks up to count chunks of one tag and returns the offset of the one whose
// header names the object, or 0.
uint32_t findObjectChunk(const uint8_t* block, uint32_t tag, int count, int object, int (*numberOf)(const uint8_t*),
                         const char* shortText, int room) {
  for (int i = 0; i < count; ++i) {
    // The first pass starts a search in the block and later passes hand over null to continue it.
    // numberOf must therefore not call findChunk itself, as that would start another search in
    // between; the two number readers use findChunkB.
    const uint8_t* chunk = findChunk(tag, i == 0 ? block : nullptr);
    // Running out of chunks before count is reached is fatal. A return of 0 means that all count
    // chunks were looked at and none matched.
    if (!chunk) fatalError(shortText, room);
    // An offset outlasts a move of the room block, which a pointer would not. It cannot be 0 for a
    // match, because the block begins with its own header.
    if (numberOf(chunk) == object) return static_cast<uint32_t>(chunk - block);
  }
  return 0;
}

}  // namespace

void fillRoomObjectFromCode(uint8_t* entry, const uint8_t* obcd) {
  const uint8_t* header = findChunkB(kTagCDHD, obcd);
  // Byte 24 is the last one read below, hence at least 25 bytes.
  if (!header || chunkSize(header) < 25) fatalError("Object code block without a whole header (%d bytes)", header ? static_cast<int>(chunkSize(header)) : 0);
  qon::StoreLE16(entry + 8, qon::LoadLE16(header + 8));
  // Pixels become 8-pixel units and the remainder is lost: 35 is stored as 4, which stands for
  // pixel 32.
  qon::StoreLE16(entry + 10, static_cast<uint16_t>(qon::LoadLE16(header + 10) >> 3));
  // The vertical place is signed and has to be shifted as such: -16 becomes -2, stored as 0xFFFE.
  // An unsigned shift of the same bits would give 8190.
  qon::StoreLE16(entry + 12, static_cast<uint16_t>(static_cast<int16_t>(qon::LoadLE16(header + 12)) >> 3));
  qon::StoreLE16(entry + 14, static_cast<uint16_t>(qon::LoadLE16(header + 14) >> 3));
  qon::StoreLE16(entry + 16, static_cast<uint16_t>(qon::LoadLE16(header + 16) >> 3));
  entry[18] = header[24];
  entry[19] = header[19];
  // 0x80 would shift out of the byte and leave 0, so it is mapped to 0x10, the same result as for
  // the value 1. Other values move their low four bits to the high half: 2 becomes 0x20.
  entry[20] = header[18] == 0x80 ? 0x10 : static_cast<uint8_t>(header[18] << 4);
}

int objectLocation(int object) {
  // An impossible number answers -1 here and is not fatal, so callers may pass numbers that have
  // not been checked. getOwner would stop the engine on them.
  if (object < 0 || object >= objectCount() || !vraskState().tables.objectOwnerState) return -1;
  if (getOwner(object) == 15) {
    const int index = roomTableIndex(object);
    if (index < 0) return -1;
    // Byte 22 holds the flobject resource number. LoadFlobject hands these out from 1, so 0 marks
    // an ordinary room object.
    return roomObjectEntry(index)[22] != 0 ? 4 : 1;
  }
  return inventoryIndexOf(object) >= 0 ? 0 : -1;
}

int objectTableIndex(int object) {
  if (object < 0 || object >= objectCount() || !vraskState().tables.objectOwnerState) return -1;
  // The result indexes a different table depending on the owner, so a caller must know which one
  // it asked for. Slot 0 is a possible inventory answer.
  return getOwner(object) == 15 ? roomTableIndex(object) : inventoryIndexOf(object);
}

int flobjectNumberOf(int object) {
  const int index = roomTableIndex(object);
  return index < 0 ? 0 : roomObjectEntry(index)[22];
}

const uint8_t* objectCodeBlock(int object) {
  switch (objectLocation(object)) {
    case 4: {
      const uint8_t* flob = getGlob(kResFlobject, flobjectNumberOf(object));
      // The code chunk follows the 8-byte FLOB header directly.
      return flob ? flob + 8 : nullptr;
    }
    case 1: {
      const uint8_t* room = getGlob(kResRoom, resourceRoom());
      // Bytes 4 to 7 of the entry hold the code's offset from the start of the current room's
      // resource; 0 means there is no code.
      const uint32_t offset = qon::LoadLE32(roomObjectEntry(roomTableIndex(object)) + 4);
      return room && offset != 0 ? room + offset : nullptr;
    }
    case 0:
      // takeIntoInventory stores the bare code chunk, so the resource starts with it and no offset
      // is added.
      return getGlob(kResInventory, inventoryIndexOf(object));
    default:
      return nullptr;
  }
}

// Counterpart of objectCodeBlock for callers that need a position inside the resource. The 0 of an
// inventory object is a real offset, but an object without a location gives 0 as well.
uint32_t objectCodeOffset(int object) {
  switch (objectLocation(object)) {
    case 1: return qon::LoadLE32(roomObjectEntry(roomTableIndex(object)) + 4);
    case 4: return 8;
    default: return 0;
  }
}

uint32_t objectVerbEntry(int object, int verb) {
  if (objectLocation(object) == -1) return 0;
  const uint8_t* code = objectCodeBlock(object);
  if (!code) return 0;
  const uint8_t* verbs = findChunkB(format::kTagVERB, code);
  // An object without code simply has no entry for the verb, but code without a VERB chunk is
  // treated as broken data.
  if (!verbs) fatalError("No verb block in object %d", object);
  const uint8_t* end = verbs + chunkSize(verbs);
  for (const uint8_t* p = verbs + format::kBlockHeaderSize; p + format::kVerbEntrySize <= end; p += format::kVerbEntrySize) {
    // A zero verb byte closes the list, which may come before the end of the chunk.
    if (p[0] == 0) return 0;
    // Entry offsets count from the VERB chunk; the result counts from the code block.
    if (p[0] == verb || p[0] == format::kVerbAnyVerb) return static_cast<uint32_t>(verbs - code) + qon::LoadLE16(p + 1);
  }
  return 0;
}

// Empties the inventory slot and leaves the owner as it was. An object that is not in the
// inventory is ignored.
void clearOwnership(int object) {
  const int slot = inventoryIndexOf(object);
  if (slot < 0) return;
  qon::StoreLE16(vraskState().tables.inventory + 2 * slot, 0);
  // Slot 0 has its entry cleared but no resource freed; freeInventorySlot hands out slots from 1.
  if (slot > 0) freeGlob(kResInventory, slot);
}

int freeInventorySlot() {
  const uint8_t* inventory = vraskState().tables.inventory;
  for (int slot = 1; inventory && slot < inventorySize(); ++slot) {
    if (qon::LoadLE16(inventory + 2 * slot) == 0) return slot;
  }
  // Also reached when the inventory table is not allocated. No value is returned after this, so
  // fatalError must not come back.
  fatalError("Inventory full, %d max items", inventorySize());
}

// Copies the code chunk and enters the object in the inventory table, but sets no owner. While the
// owner is still 15, objectLocation goes on looking in the room table. For a flobject the room
// argument is not used.
void takeIntoInventory(int object, int room) {
  if (objectLocation(object) == 4) {
    const int flobject = flobjectNumberOf(object);
    const uint32_t size = chunkSize(getGlob(kResFlobject, flobject) + 8);
    const int slot = freeInventorySlot();
    uint8_t* copy = allocGlob(kResInventory, slot, static_cast<int32_t>(size));
    // The flobject is fetched again because the allocation above may have moved it. The size was
    // read beforehand for the same reason.
    std::memcpy(copy, getGlob(kResFlobject, flobject) + 8, size);
    qon::StoreLE16(vraskState().tables.inventory + 2 * slot, static_cast<uint16_t>(object));
    return;
  }
  int count = 0;
  const uint8_t* block = residentRoom(room, "No object found in room %d", "b) More than %d objects in room %d", &count);
  const uint32_t offset =
      findObjectChunk(block, format::kTagOBCD, count, object, codeObjectNumber, "Not enough code blocks in room %d", room);
  if (offset == 0) fatalError("Object %d not found in room %d", object, room);
  const uint32_t size = chunkSize(block + offset);
  // The slot is reserved only by the table write at the end, so nothing between here and there may
  // claim another.
  const int slot = freeInventorySlot();
  uint8_t* copy = allocGlob(kResInventory, slot, static_cast<int32_t>(size));
  block = getGlob(kResRoom, roomResourceOf(room));  // the room may have moved
  std::memcpy(copy, block + offset, size);
  qon::StoreLE16(vraskState().tables.inventory + 2 * slot, static_cast<uint16_t>(object));
}

int inventoryObject(int owner, int n) {
  const uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory) return 0;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    const int object = qon::LoadLE16(inventory + 2 * slot);
    // The number is tested first because getOwner is fatal on one out of range. n counts down only
    // for objects of this owner: with owners 1, 2, 1 in three slots, owner 1 and n = 2 give the
    // third. An n below 1 finds nothing.
    if (object != 0 && object < objectCount() && getOwner(object) == owner && --n == 0) return object;
  }
  return 0;
}

int inventoryCount(int owner) {
  const uint8_t* inventory = vraskState().tables.inventory;
  if (!inventory) return 0;
  int count = 0;
  for (int slot = 0; slot < inventorySize(); ++slot) {
    const int object = qon::LoadLE16(inventory + 2 * slot);
    // The same test as in inventoryObject, so n from 1 up to this count finds an object there.
    if (object != 0 && object < objectCount() && getOwner(object) == owner) ++count;
  }
  return count;
}

int objectAtPoint(int x, int y) { return findObjectAt(x, y); }

namespace {

// The room-table index of an object listed in the current room, else 0.
int roomIndexOf(int object) {
  const int where = objectLocation(object);
  return where == 1 || where == 4 ? roomTableIndex(object) : 0;
}

}  // namespace

// An object not listed in the current room is neither queued nor given the new state.
void queueObjectDraw(int object, int state) {
  const int index = roomIndexOf(object);
  if (index <= 0) return;
  queueDrawObject(index);
  putState(object, state);
}

// x and y arrive in the table's own 8-pixel units.
void setObjectDrawPosition(int object, int x, int y) {
  const int index = roomIndexOf(object);
  if (index <= 0) return;
  qon::StoreLE16(roomObjectEntry(index) + 10, static_cast<uint16_t>(x));
  // A negative y is stored as 16 bits and read back as signed by getObjectImagePosition.
  qon::StoreLE16(roomObjectEntry(index) + 12, static_cast<uint16_t>(y));
}

void markObjectForRedraw(int object) { markObjectStrips(object); }
void clearDrawQueue() { clearDrawObjectQueue(); }
// Adds the hotspot of the object's current state to its place in the room table, then lets the
// walk boxes adjust the sum. When it returns false the outputs are untouched.
bool getObjectImagePosition(int object, int* x, int* y, int* direction) {
  const int where = objectLocation(object);
  if (where != 1 && where != 4) return false;
  const uint8_t* entry = roomObjectEntry(roomTableIndex(object));
  const uint8_t* image = nullptr;
  if (where == 4) {
    const uint8_t* flob = getGlob(kResFlobject, entry[22]);
    // In a flobject the image chunk comes right after the code chunk, so the size of the code
    // leads to it.
    if (flob) image = flob + 8 + chunkSize(flob + 8);
  } else if (const uint8_t* room = getGlob(kResRoom, resourceRoom()); room && qon::LoadLE32(entry) != 0) {
    // Bytes 0 to 3 of the entry hold the image's offset in the room resource; 0 means there is no
    // image.
    image = room + qon::LoadLE32(entry);
  }
  checkObject(object, "object %d out of range in getState");
  const int state = getState(object);
  // Hotspots are pairs of 16-bit values starting at byte 26 of IMHD. States 0 and 1 share the
  // first pair; state 3 uses the one at 26 + 8 = 34, for which the chunk must have at least 38
  // bytes.
  const uint32_t pair = 26 + 4 * static_cast<uint32_t>(state >= 1 ? state - 1 : 0);
  int hotX = 0, hotY = 0;
  // Without an image, or with a header too short for this state, the hotspot stays 0,0 and the
  // object's own place is used.
  if (const uint8_t* header = image ? findChunkB(kTagIMHD, image) : nullptr; header && chunkSize(header) >= pair + 4) {
    hotX = static_cast<int16_t>(qon::LoadLE16(header + pair));
    hotY = static_cast<int16_t>(qon::LoadLE16(header + pair + 2));
  }
  // The approach point is where the current actor (variable 1) walks to, so it
  // is moved onto the floor that actor may stand on; with no current actor it
  // stays as the object gives it.
  const int walker = readVariable(1);
  // The table's 8-pixel units become pixels again before the hotspot is added: a stored x of 10
  // with a hotspot of 4 gives 84.
  const BoxAdjustment walkable = adjustXYToBeInBox(walker > 0 && walker < kActorTableSize ? walker : 0,
                                                   hotX + 8 * qon::LoadLE16(entry + 10),
                                                   hotY + 8 * static_cast<int16_t>(qon::LoadLE16(entry + 12)));
  *x = walkable.x;
  *y = walkable.y;
  *direction = entry[18] & 3;
  return true;
}

namespace {

// Variable 8 is itself a valid actor number here, so the comparison includes it. The table size
// guards actorRecord against a larger value in the variable.
bool isActor(int number) { return number >= 0 && number <= readVariable(8) && number < kActorTableSize; }

bool actorHere(int actor, int* x, int* y) {
  const ActorRecord& a = actorRecord(actor);
  // The outputs keep their old values when the actor is in another room.
  if (a.room != vraskState().currentRoom) return false;
  *x = a.x;
  *y = a.y;
  return true;
}

}  // namespace

int objectOrActorPosition(int number, int* x, int* y, int* direction) {
  // Numbers in the actor range are taken as actors first, so an object with such a number is not
  // reached. The direction is written before the room test and may change even when the result is
  // -1.
  if (isActor(number)) {
    *direction = actorRecord(number).facing;
    return actorHere(number, x, y) ? 0 : -1;
  }
  switch (objectLocation(number)) {
    case 1:
    case 4:
      return getObjectImagePosition(number, x, y, direction) ? 0 : -1;
    // A carried object has no place of its own, so its owner's place and facing stand in. Owners
    // that are not actor numbers give -1.
    case 0: {
      const int owner = getOwner(number);
      if (!isActor(owner)) return -1;
      *direction = actorRecord(owner).facing;
      return actorHere(owner, x, y) ? 0 : -1;
    }
    default:
      return -1;
  }
}

int objectOrActorDistance(bool aIsThing, int aOrX, int ay, bool bIsThing, int bOrX, int by) {
  int ax = aOrX, bx = bOrX, direction = 0;
  // For a thing, aOrX is its number and the position replaces both ax and ay; for a point they are
  // already the coordinates.
  if (aIsThing && objectOrActorPosition(aOrX, &ax, &ay, &direction) != 0) return -1;
  if (bIsThing && objectOrActorPosition(bOrX, &bx, &by, &direction) != 0) return -1;
  // Only actors below the actor count carry a scale; the last actor number does not.
  const auto scale = [](bool isThing, int number) {
    return isThing && number >= 0 && number < readVariable(8) && number < kActorTableSize
               ? actorRecord(number).scaleX & 0xFF
               : 255;
  };
  const int divisor = std::max(1, (scale(aIsThing, aOrX) + scale(bIsThing, bOrX)) >> 1);  // two zero scales would divide by zero
  // With 60 pixels between an actor of scale 127 and a point, the divisor is (127 + 255) >> 1 =
  // 191 and the result 60 * 255 / 191 = 80. Smaller scales thus make the same gap count as longer.
  return std::max(std::abs(ax - bx), std::abs(ay - by)) * 255 / divisor;
}
// Joins the object's code and image chunks into one FLOB resource and lists it in the current
// room. The chunks come from the given room, which need not be the current one.
void LoadFlobject(int object, int room) {
  int count = 0;
  const uint8_t* block =
      residentRoom(room, "LoadFlobject %d No objects found in room %d", "c) More than %d objects in room %d", &count);
  const uint32_t code = findObjectChunk(block, format::kTagOBCD, count, object, codeObjectNumber,
                                        "Not enough flobject code blocks in room %d", room);
  if (code == 0) fatalError("Object %d code not found in room %d", object, room);
  const uint32_t image = findObjectChunk(block, kTagOBIM, count, object, imageObjectNumber,
                                         "Not enough flobject image blocks in room %d", room);
  if (image == 0) fatalError("Object %d image not found in room %d", object, room);
  // Both sizes are read now, while the block pointer still holds.
  const uint32_t codeSize = chunkSize(block + code);
  const uint32_t imageSize = chunkSize(block + image);
  // Entry 0 is never used, so the last entry the table holds is capacity - 1.
  RoomState& current = vraskState().room;
  if (current.objectCount + 1 >= roomObjectCapacity()) fatalError("Too many objects in current room");
  // Numbering starts at 1 because 0 in byte 22 of an entry means "not a flobject".
  int slot = 1;
  const int slots = vraskState().data.maxs[format::kMaxsFlobjects];
  while (slot < slots && isGlobLoaded(kResFlobject, slot)) ++slot;
  if (slot >= slots) fatalError("Flobject table full, %d max items", slots);
  // The extra 8 bytes are the FLOB header: a code chunk of 100 and an image chunk of 300 give 408.
  const uint32_t total = codeSize + imageSize + 8;
  uint8_t* flob = allocGlob(kResFlobject, slot, static_cast<int32_t>(total));
  // The allocation may have moved the room; the two offsets remain good for the fresh pointer.
  block = getGlob(kResRoom, roomResourceOf(room));
  qon::StoreLE32(flob, kTagFLOB);  // tags read in file order
  qon::StoreBE32(flob + 4, total);
  std::memcpy(flob + 8, block + code, codeSize);
  std::memcpy(flob + 8 + codeSize, block + image, imageSize);
  // The new entry becomes the last one, which roomTableIndex looks at first.
  ++current.objectCount;
  uint8_t* entry = roomObjectEntry(current.objectCount);
  // Bytes left from an earlier use are cleared, since fillRoomObjectFromCode does not write the
  // two offsets. They stay 0 for a flobject, whose chunks are reached through byte 22.
  std::memset(entry, 0, kRoomObjectEntryBytes);
  fillRoomObjectFromCode(entry, flob + 8);
  entry[22] = static_cast<uint8_t>(slot);
  entry[23] = static_cast<uint8_t>(room);
}

void copyObjectImageToVerb(int room, int object, int verbSlot) {
  // The image is looked up in a room's own chunks below, so an object listed as a flobject is
  // refused.
  if (objectLocation(object) == 4) fatalError("Can't grab verb images from flobjects");
  const int resource = roomResourceOf(room);
  ensureLoaded(kResRoom, resource);
  const uint8_t* block = getGlob(kResRoom, resource);
  if (!block) fatalError("Room %d is not in the data files", room);
  const uint8_t* header = findChunk(format::kTagRMHD, block);
  const int count = header && chunkSize(header) >= 14 ? qon::LoadLE16(header + 12) : 0;
  if (count == 0) fatalError("No images found in room %d", room);
  if (count > roomObjectCapacity()) fatalError("a) More (%d) than %d objects in room %d", count, roomObjectCapacity(), room);
  const uint32_t offset =
      findObjectChunk(block, kTagOBIM, count, object, imageObjectNumber, "Not enough image blocks in room %d", room);
  if (offset == 0) fatalError("Image %d not found in room %d", object, room);
  const uint32_t size = chunkSize(block + offset);
  // The verb's former image is released before its slot is filled again. Offset and size were
  // taken earlier because both calls can change where resources lie.
  freeGlob(kResVerb, verbSlot);
  uint8_t* copy = allocGlob(kResVerb, verbSlot, static_cast<int32_t>(size));
  std::memcpy(copy, getGlob(kResRoom, resource) + offset, size);  // the room may have moved
}

bool objectHasCode(int object) { return objectCodeBlock(object) != nullptr; }
namespace {

// Entry 0 is not used, so 49 names fit, the number given in the message of setObjectNewName.
constexpr int kNewNameEntries = 50;
using format::kTagOBNA;

// The zero-terminated text of a string resource, cut at its end.
std::string resourceText(int type, int number) {
  const uint8_t* text = getGlob(type, number);
  if (!text) return std::string();
  // The resource size bounds the scan, so text without a terminator ends with the resource.
  const uint32_t size = getGlobSize(type, number);
  uint32_t length = 0;
  while (length < size && text[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(text), length);
}

// Free entries hold 0, so a search for object 0 finds the first free one. A missing table gives
// -1.
int newNameIndex(int object) {
  const uint8_t* names = vraskState().tables.newNames;
  for (int i = 1; names && i < kNewNameEntries; ++i) {
    if (qon::LoadLE16(names + 2 * i) == object) return i;
  }
  return -1;
}

}  // namespace

void setObjectNewName(int object, const uint8_t* text, uint32_t length) {
  uint8_t* names = vraskState().tables.newNames;
  // An object that already has a new name keeps its entry, so renaming it does not use up another.
  int index = newNameIndex(object);
  if (index < 0) index = newNameIndex(0);
  if (!names || index < 0) fatalError("Too many new names (%d max)", kNewNameEntries - 1);
  freeGlob(kResNewName, index);
  uint8_t* copy = allocGlob(kResNewName, index, static_cast<int32_t>(length + 1));
  // The text is read after the allocation, so it must not lie in a resource which that call, or
  // the release of the old name, could move or drop.
  std::memcpy(copy, text, length);
  copy[length] = 0;
  // The entry is claimed last, once the name it refers to is in place.
  qon::StoreLE16(names + 2 * index, static_cast<uint16_t>(object));
}

std::string actorNameText(int actor) { return resourceText(kResActorName, actor); }

std::string objectOrActorName(int number) {
  if (number >= 0 && number <= readVariable(8)) return actorNameText(number);
  // An entry in the new-name table wins even if its text is empty; the OBNA text is not consulted
  // then.
  if (const int index = newNameIndex(number); index > 0) return resourceText(kResNewName, index);
  const uint8_t* code = objectCodeBlock(number);
  const uint8_t* name = code ? findChunkB(kTagOBNA, code) : nullptr;
  if (!name) return std::string();
  // The chunk size includes the 8-byte header, so the scan below compares 8 + length against it.
  const uint32_t size = chunkSize(name);
  uint32_t length = 0;
  while (8 + length < size && name[8 + length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(name + 8), length);
}

}  // namespace vrask
