/*
 * Builds the room's object table from the room block and answers lookups from it, the inventory
 * copies and the object flag table. ZindleFindObject is the common entry: it leaves the record's
 * place in the room state's found fields, and the name, preposition, rename and pick-up functions
 * read them straight afterwards, so another lookup in between would change their target. Room
 * entries count from 1, which leaves 0 free for "none". Each entry holds a copy of its flags, so a
 * change to the flag table shows there only after ZindleRefreshObjectFlags or a new parse.
 */
#include "zindle/objects.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/rooms.h"
#include "zindle/walk_boxes.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

// The name of a string-table entry (actor names), null when it has none.
const uint8_t* stringText(int entry, uint32_t* length) {
  ZindleState& s = zs();
  if (entry < 0 || entry >= kStringEntries || s.tables.strings[entry] == 0) return nullptr;
  const uint32_t block = s.tables.strings[entry];
  *length = ZindleBlockSize(block) - fmt::kRecordHeader;
  return ZindleBlock(block) + fmt::kRecordHeader;
}

void copyName(const uint8_t* text, uint32_t limit, uint8_t* out, int capacity) {
  int n = 0;
  for (uint32_t i = 0; i < limit && text[i] != 0 && n < capacity - 1; ++i) out[n++] = text[i];
  out[n] = 0;
}

}  // namespace

void ZindleParseRoomObjects() {
  ZindleState& s = zs();
  RoomState& room = s.room;
  const uint32_t roomSize = ZindleBlockSize(ZindleRoomBlock());
  const int n = *ZindleRoomBytes(fmt::kRoomObjectCount, 1, "object count");
  // Two arrays of 16-bit offsets lie one after the other, first the images and then the records.
  // With n = 3, object 2 has its image offset at byte 2 and its record offset at byte 8.
  const uint8_t* tables = ZindleRoomBytes(fmt::kRoomTables, 4u * n, "object tables");
  room.objectCount = 0;
  for (int i = 1; i <= n; ++i) {
    RoomObject& o = room.objects[i];
    o = RoomObject{};
    o.image = qon::LoadLE16(tables + 2 * (i - 1));
    o.record = qon::LoadLE16(tables + 2 * n + 2 * (i - 1));
    const uint8_t* r = ZindleRoomBytes(o.record, fmt::kObjHeader, "object record");
    const uint16_t size = qon::LoadLE16(r + fmt::kObjSize);
    if (size < fmt::kObjHeader + 1 || o.record + size > roomSize) {
      ZindleDataError("room %d: object %d's record of %u bytes at %u runs outside the room", room.loaded, i, size, o.record);
    }
    o.number = qon::LoadLE16(r + fmt::kObjNumber);
    // Checked before the number is used to index objectFlags below.
    if (o.number >= fmt::kMaxObjects) ZindleDataError("room %d: object number %u past %d", room.loaded, o.number, fmt::kMaxObjects);
    o.column = r[fmt::kObjColumn];
    // Several bytes hold two fields. A row byte of 0xA5 gives row 37 and parent state 1; a facing
    // and height byte of 0x43 gives facing 3 and height 8. The top three bits masked off walkRow
    // are the preposition, which ZindleObjectPreposition takes from the record itself.
    o.row = r[fmt::kObjRow] & 0x7F;
    o.parentState = r[fmt::kObjRow] >> 7;
    o.width = r[fmt::kObjWidth];
    o.parent = r[fmt::kObjParent];
    // ZindleParentChainShown indexes the table with this value and does not check it again.
    if (o.parent > n) ZindleDataError("room %d: object %u names parent %d of %d", room.loaded, o.number, o.parent, n);
    o.walkColumn = r[fmt::kObjWalkColumn];
    o.walkRow = r[fmt::kObjWalkRow] & 0x1F;
    o.walkFacing = r[fmt::kObjFacingHeight] & 7;
    o.height = r[fmt::kObjFacingHeight] >> 3;
    o.flags = room.objectFlags[o.number];
    room.objectCount = i;
  }
}

int ZindleFindObject(int number) {
  ZindleState& s = zs();
  RoomState& room = s.room;
  if (number < 0 || number >= fmt::kMaxObjects) return 255;
  if ((room.objectFlags[number] & 0x0F) == 15 && room.loaded != 0) {
    const uint32_t block = ZindleRoomBlock();
    // Searched from the end, so of two entries with the same number the later one wins, as in
    // ZindleRoomObjectIndex. An object that is not in this room's table falls through to the
    // inventory.
    for (int i = room.objectCount; i >= 1; --i) {
      if (room.objects[i].number != number) continue;
      room.foundIndex = i;
      room.foundOffset = room.objects[i].record;
      room.foundRecord = block + room.foundOffset;
      // For a room object the limit runs to the end of the whole room block, not just to the end
      // of its record.
      room.foundLimit = ZindleBlockSize(block) - room.foundOffset;
      return 1;
    }
  }
  for (int slot = 0; slot < kInventorySlots; ++slot) {
    if (s.tables.inventoryObject[slot] != number || s.tables.inventory[slot] == 0) continue;
    room.foundSlot = static_cast<uint8_t>(slot);
    room.foundOffset = 0;
    room.foundRecord = s.tables.inventory[slot];
    room.foundLimit = ZindleBlockSize(room.foundRecord);
    return 0;
  }
  return 255;
}

bool ZindleParentChainShown(int index) {
  const RoomState& room = zs().room;
  int at = index;
  // Climbs from child to parent and stops at the first mismatch: a child with parentState 1 needs
  // its parent's 0x80 set, one with 0 needs it clear. The guard ends the walk after objectCount +
  // 1 steps if the parents form a loop.
  for (int guard = 0; guard <= room.objectCount && room.objects[at].parent != 0; ++guard) {
    const RoomObject& child = room.objects[at];
    const RoomObject& parent = room.objects[child.parent];
    if (((parent.flags & 0x80) != 0) != (child.parentState != 0)) return false;
    at = child.parent;
  }
  return true;
}

int ZindleObjectAt(int column, int row) {
  const RoomState& room = zs().room;
  // Object rows are in units of 4 pointer rows: row 10 with height 3 covers pointer rows 40 to 51.
  // Where objects overlap, the lowest index is returned.
  const int r = row / 4;
  for (int i = 1; i <= room.objectCount; ++i) {
    const RoomObject& o = room.objects[i];
    if (o.flags & 0x20) continue;
    if (!ZindleParentChainShown(i)) continue;
    if (column >= o.column && column < o.column + o.width && r >= o.row && r < o.row + o.height) return o.number;
  }
  return 0;
}

WalkTarget ZindleObjectWalkPos(int index) {
  ZindleState& s = zs();
  const RoomObject& o = s.room.objects[index];
  const BoxPoint fitted = ZindleFitToBoxes(o.walkColumn, o.walkRow * 4, s.scripts.vars[0]);
  return WalkTarget{fitted.x, fitted.y, o.walkFacing};
}

int ZindleObjectPreposition(int number) {
  if (ZindleFindObject(number) == 255) return 255;
  const RoomState& room = zs().room;
  if (room.foundLimit <= fmt::kObjWalkRow) return 255;
  return ZindleBlock(room.foundRecord)[fmt::kObjWalkRow] >> 5;
}

void ZindleObjectName(int number, uint8_t* out, int capacity) {
  ZindleState& s = zs();
  // The blank stands unless a name is found, and writing it needs a capacity of at least 2.
  out[0] = ' ';
  out[1] = 0;
  if (number <= s.scripts.vars[11]) {
    uint32_t length = 0;
    // Numbers up to variable 11 are actors, whose names start two entries into the string table:
    // actor 1 uses entry 3.
    if (const uint8_t* text = stringText(number + 2, &length)) copyName(text, length, out, capacity);
    return;
  }
  if (ZindleFindObject(number) == 255) return;
  const RoomState& room = s.room;
  const uint8_t* record = ZindleBlock(room.foundRecord);
  const uint32_t name = record[fmt::kObjName];
  if (name == 0 || name >= room.foundLimit) return;
  copyName(record + name, room.foundLimit - name, out, capacity);
}

int ZindleRoomObjectIndex(int number) {
  const RoomState& room = zs().room;
  for (int i = room.objectCount; i >= 1; --i) {
    if (room.objects[i].number == number) return i;
  }
  return 0;
}

void ZindleMarkObjectColumns(int number) {
  ZindleState& s = zs();
  const int index = ZindleRoomObjectIndex(number);
  if (index == 0) return;
  const RoomObject& o = s.room.objects[index];
  for (int c = o.column; c < o.column + o.width && c < fmt::kMaxColumns; ++c) s.view.columnFlags[c] |= 0x80;
  s.room.fullRedraw = true;
}

void ZindleRefreshObjectFlags() {
  RoomState& room = zs().room;
  for (int i = 1; i <= room.objectCount; ++i) room.objects[i].flags = room.objectFlags[room.objects[i].number];
}

bool ZindlePickUpObject(int number) {
  ZindleState& s = zs();
  if (ZindleFindObject(number) != 1) return false;
  int slot = 0;
  // Slot 0 is never filled here, so slot == 0 below can mean that none was free.
  for (int i = 1; i < kInventorySlots; ++i) {
    if (s.tables.inventory[i] == 0) {
      slot = i;
      break;
    }
  }
  if (slot == 0) {
    ZindleDebug("object %d: no free inventory slot", number);
    return false;
  }
  const uint16_t recordOffset = s.room.foundOffset;
  const uint16_t size = qon::LoadLE16(ZindleBlock(s.room.foundRecord) + fmt::kObjSize);
  const uint32_t block = ZindleAllocOrPurge(size);
  // The allocation may have moved the room: find the record again.
  const uint8_t* record = ZindleBlock(ZindleRoomBlock()) + recordOffset;
  uint8_t* copy = ZindleBlock(block);
  // The new block keeps its own header, and only bytes 2 and 3 are then set to the block kind and
  // the slot. The owner bits are not touched: while they are still 15, ZindleFindObject goes on
  // finding the room's record first.
  std::memcpy(copy + fmt::kRecordHeader, record + fmt::kRecordHeader, size - fmt::kRecordHeader);
  copy[2] = kInventoryBlock;
  copy[3] = static_cast<uint8_t>(slot);
  s.tables.inventory[slot] = block;
  s.tables.inventoryObject[slot] = static_cast<uint16_t>(number);
  return true;
}

void ZindleDeleteInventoryCopy(int number) {
  ResourceTables& t = zs().tables;
  for (int slot = 0; slot < kInventorySlots; ++slot) {
    // Emptied slots keep object number 0, so the block has to be tested as well. The loop does not
    // stop at a match and frees every copy.
    if (t.inventoryObject[slot] != number || t.inventory[slot] == 0) continue;
    ZindleFree(t.inventory[slot]);
    t.inventory[slot] = 0;
    t.inventoryObject[slot] = 0;
  }
}

void ZindleRenameObject(int number, const uint8_t* text) {
  if (ZindleFindObject(number) == 255) return;
  const RoomState& room = zs().room;
  uint8_t* record = ZindleBlock(room.foundRecord);
  const uint32_t name = record[fmt::kObjName];
  if (name == 0 || name >= room.foundLimit) return;
  // The new name takes the old one's place up to its terminator and no further:
  // the verb code follows it.
  uint32_t i = 0;
  // Renaming "lamp" to "lantern" leaves "lant". Renaming it to "key" moves the terminator forward,
  // so the next name can have only three characters.
  for (; name + i < room.foundLimit && record[name + i] != 0 && text[i] != 0; ++i) record[name + i] = text[i];
  if (name + i < room.foundLimit) record[name + i] = 0;
}

}  // namespace zindle
