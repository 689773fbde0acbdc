// Object flags and objects. Flags are named through the object-flags operand,
// so their writes also set objects 182 and 193 to 0x8F.
#include "zindle/actors.h"
#include "zindle/data_heap.h"
#include "zindle/objects.h"
#include "zindle/opcode_handlers.h"
#include "zindle/scripts.h"
#include "zindle/verbs.h"

namespace zindle {

namespace {

// Goes on when the flag is in the wanted state and jumps otherwise. With bit 0x80 wanted set,
// flags of 0x8F continue and 0x0F jump. The offset is read before the test, so that going on
// starts after it.
void ifFlag(uint8_t bit, bool whenSet) {
  const uint8_t flags = ZindleFetchObjectFlags();
  const int16_t jump = ZindleFetchJump();
  if (((flags & bit) != 0) != whenSet) ZindleJump(jump);
}

// Changes one bit and writes the rest back unchanged, including the owner in the low four bits.
// The write goes to the object that the preceding fetch selected, so no other fetch of object
// flags may come between.
void changeFlag(uint8_t bit, bool set) {
  const uint8_t flags = ZindleFetchObjectFlags();
  ZindleWriteCurrentObjectFlags(set ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit));
}

// Bit 0x80 decides whether the object is shown, so its columns are marked for redrawing. Emptying
// the draw queue also drops objects that opDrawObject queued earlier.
void changeShown(bool set) {
  changeFlag(0x80, set);
  ZindleMarkObjectColumns(zs().scripts.currentObject);
  zs().room.drawQueueLength = 0;
}

}  // namespace

void opIfFlag80Set() { ifFlag(0x80, true); }
void opIfFlag80Clear() { ifFlag(0x80, false); }
void opIfFlag40Set() { ifFlag(0x40, true); }
void opIfFlag40Clear() { ifFlag(0x40, false); }
void opIfFlag20Set() { ifFlag(0x20, true); }
void opIfFlag20Clear() { ifFlag(0x20, false); }
void opIfFlag10Set() { ifFlag(0x10, true); }
void opIfFlag10Clear() { ifFlag(0x10, false); }

void opSetFlag80() { changeShown(true); }
void opClearFlag80() { changeShown(false); }
void opSetFlag40() { changeFlag(0x40, true); }
void opClearFlag40() { changeFlag(0x40, false); }
void opSetFlag20() { changeFlag(0x20, true); }
void opClearFlag20() { changeFlag(0x20, false); }
void opSetFlag10() { changeFlag(0x10, true); }
void opClearFlag10() { changeFlag(0x10, false); }

// The owner takes the low four bits and the flags above them stay: flags 0xA2 with owner 5 become
// 0xA5. Owner 0 also removes the inventory copy.
void opSetOwner() {
  const uint8_t flags = ZindleFetchObjectFlags();
  const uint16_t owner = ZindleFetchByteOrVar(0x40);
  const uint16_t object = zs().scripts.currentObject;
  if (owner == 0) ZindleDeleteInventoryCopy(object);
  ZindleWriteCurrentObjectFlags(static_cast<uint8_t>((flags & 0xF0) | (owner & 0x0F)));
  ZindleRedrawVerbs();
}

void opGetOwner() {
  ZindleFetchResultVar();
  ZindleSetResult(ZindleObjectFlags(ZindleFetchWordOrVar(0x80)) & 0x0F);
}

// Every class bit asked for must be set: asking for 0x06 of a class byte 0x04 fails. An object
// that is not found, or whose record is too short to hold the class byte, fails as well and takes
// the jump.
void opIfClass() {
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  const uint16_t classes = ZindleFetchByteOrVar(0x40);
  const int16_t jump = ZindleFetchJump();
  bool holds = false;
  if (ZindleFindObject(object) != 255 && zs().room.foundLimit > fmt::kObjClass) {
    holds = (ZindleBlock(zs().room.foundRecord)[fmt::kObjClass] & classes) == classes;
  }
  if (!holds) ZindleJump(jump);
}

void opSetPreposition() {
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  const uint16_t preposition = ZindleFetchByteOrVar(0x40);
  // The limit check keeps the write inside the object's record; a shorter record is left alone.
  if (ZindleFindObject(object) == 255 || zs().room.foundLimit <= fmt::kObjWalkRow) return;
  uint8_t& byte = ZindleBlock(zs().room.foundRecord)[fmt::kObjWalkRow];
  // The preposition shares its byte with the walk row, which keeps the low five bits. A byte of
  // 0x2A given preposition 3 becomes 0x6A. Only the low three bits of the preposition survive the
  // cast.
  byte = static_cast<uint8_t>((byte & 0x1F) | (preposition << 5));
}

void opGetPreposition() {
  ZindleFetchResultVar();
  ZindleSetResult(static_cast<uint16_t>(ZindleObjectPreposition(ZindleFetchWordOrVar(0x80))));
}

// Shows a room object, moving it first unless x is 255. The move, the queueing and the hiding of
// others follow in that order, because the hiding compares against the new position.
void opDrawObject() {
  ZindleState& s = zs();
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  const uint16_t x = ZindleFetchByteOrVar(0x40);
  const uint16_t y = ZindleFetchByteOrVar(0x20);
  const int index = ZindleRoomObjectIndex(object);
  // Room objects are numbered from 1, so index 0 means that the object is not in this room.
  if (index == 0) return;
  RoomState& room = s.room;
  RoomObject& o = room.objects[index];
  if (x != 255) {
    // The walk position moves along by the same amount: an object going from column 10 to 20 takes
    // its walk column from 12 to 22. This has to come before the old column and row are
    // overwritten.
    o.walkColumn = static_cast<uint8_t>(o.walkColumn + (x - o.column));
    o.walkRow = static_cast<uint8_t>((o.walkRow + (y - o.row)) & 0x1F);
    o.column = static_cast<uint8_t>(x);
    o.row = static_cast<uint8_t>(y & 0x7F);
  }
  // When the queue is full the object is not queued, but its flag is still set below.
  if (room.drawQueueLength < kDrawQueue) room.drawQueue[room.drawQueueLength++] = object;
  for (int i = 1; i <= room.objectCount; ++i) {
    const RoomObject& other = room.objects[i];
    if (i == index || other.column != o.column || other.row != o.row || other.width != o.width ||
        other.height != o.height) {
      continue;
    }
    // Another object with the same place and size is hidden, so that objects covering one spot act
    // as alternative pictures of which one shows.
    room.objectFlags[other.number] &= 0x7F;
  }
  room.objectFlags[object] |= 0x80;
}

void opPickUp() {
  ZindleState& s = zs();
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  if (!ZindlePickUpObject(object)) return;
  uint8_t& flags = s.room.objectFlags[object];
  // The low bits of variable 0, the ego, become the owner, and bits 0x80 and 0x20 are set. Flags
  // of 0x4F with ego 1 become 0xE1.
  flags = static_cast<uint8_t>((flags & 0xF0) | 0xA0 | (s.scripts.vars[0] & 0x0F));
  ZindleMarkObjectColumns(object);
  ZindleRedrawVerbs();
  ZindleReloadPc();
}

void opRenameObject() {
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  uint8_t text[256];
  int n = 0;
  for (uint8_t c = ZindleFetchByte(); c != 0; c = ZindleFetchByte()) {
    // The cap of 255 leaves room for the closing zero in the 256-byte buffer, and the remainder of
    // a longer name is still read past.
    if (n < 255) text[n++] = c;
  }
  text[n] = 0;
  ZindleRenameObject(object, text);
  ZindleRedrawVerbs();
}

void opObjectAt() {
  ZindleFetchResultVar();
  const uint16_t x = ZindleFetchByteOrVar(0x80);
  const uint16_t y = ZindleFetchByteOrVar(0x40);
  ZindleSetResult(static_cast<uint16_t>(ZindleObjectAt(x, y)));
}

void opActorAt() {
  ZindleFetchResultVar();
  const uint16_t x = ZindleFetchByteOrVar(0x80);
  const uint16_t y = ZindleFetchByteOrVar(0x40);
  ZindleSetResult(static_cast<uint16_t>(ZindleActorAt(x, y)));
}

}  // namespace zindle
