/*
 * Carries the engine from one room to the next. startScene drives the change: it tells the host,
 * runs the old room's exit code, frees what belonged to that room, then loads the new block, reads
 * its header and objects and runs the entry code. Places inside the room block are kept as offsets
 * from its start, because an allocation may move the block, and offset 0 means the chunk is
 * absent. The results live in the shared room state and in the local script table, where the
 * script, actor and drawing code finds them.
 */
#include "classic/engine/room_ops.h"

#include <cstring>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/walk_box_geometry.h"
#include "classic/graphics/walk_boxes.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/palette_format.h"
#include "classic/graphics/scale_tables.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/engine/talk_ops.h"
#include "classic/host/message_hooks.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr uint32_t kTagLSCR = qon::MakeTag('L', 'S', 'C', 'R');
constexpr uint32_t kTagENCD = qon::MakeTag('E', 'N', 'C', 'D');
constexpr uint32_t kTagEXCD = qon::MakeTag('E', 'X', 'C', 'D');

using format::kTagOBIM;
using format::kTagIMHD;
using format::kTagCDHD;
using format::kTagPALS;
constexpr uint32_t kTagSCAL = qon::MakeTag('S', 'C', 'A', 'L');

// One room of the game disables two walk boxes while one of its objects has
// class 32, so that actors cannot walk there.
constexpr int kRoomWithBlockedBoxes = 32;
constexpr int kBlockingObject = 277;
constexpr int kBlockingClass = 32;

RoomState& room() { return vraskState().room; }

// Loads the room on demand. The pointer holds only until the next allocation, so callers fetch it
// again instead of keeping it.
const uint8_t* roomBlock() {
  const uint8_t* block = getGlob(kResRoom, room().resourceRoom);
  if (!block) fatalError("Room %d is not in the data files", vraskState().currentRoom);
  return block;
}

uint32_t offsetOf(const uint8_t* chunk, const uint8_t* block) {
  return chunk ? static_cast<uint32_t>(chunk - block) : 0;
}


// The whole chunk, header included, becomes boxes resource n.
void copyChunkInto(uint32_t tag, int boxes) {
  const uint8_t* chunk = findChunk(tag, roomBlock());
  if (!chunk) return;
  // Kept as an offset because the chunk pointer may be stale once allocGlob returns.
  const uint32_t offset = offsetOf(chunk, roomBlock());
  const uint32_t size = qon::LoadBE32(chunk + 4);
  uint8_t* copy = allocGlob(kResBoxes, boxes, static_cast<int32_t>(size));
  std::memcpy(copy, roomBlock() + offset, size);  // the room may have moved
}

// Puts the actor at the object's approach point, facing away from it when animated.
void placeActorAtObject(int actor, int object, bool animate) {
  int x = 0, y = 0, direction = 0;
  getObjectImagePosition(object, &x, &y, &direction);
  PutActor(actor, x, y, vraskState().currentRoom);
  // Flipping the lowest bit turns a direction into its partner: 3 becomes 2 and 2 becomes 3.
  if (animate) StartAnim(actor, kTurnFrame, direction ^ 1);
  actorRecord(actor).moving = 0;
}

// Entry and exit code run in a fresh slot as script 10001 / 10002.
void runRoomCode(uint32_t offset, int number) {
  if (offset == 0) return;
  const int slot = findFreeSlot();
  ScriptSlot& s = scriptState().slots[slot];
  // Clears whatever the slot's last script left behind before the new values go in.
  s = ScriptSlot{};
  s.number = static_cast<uint16_t>(number);
  s.status = kSlotRunning;
  // Marked local so that stopRoomScripts ends it with the room if it is still waiting then.
  s.where = kWhereLocal;
  s.offset = offset + 8;  // past the chunk header
  // This can return with the slot still in use, for example when the code reaches a delay.
  runNested(slot);
}

// The variable holds a script number, with 0 for none.
void runScriptVariable(int variable) {
  const int script = readVariable(variable);
  if (script != 0) startScript(script, 0, 0, nullptr);
}

}  // namespace

int roomResourceOf(int number) {
  // Room 130, for example, is looked up as entry 2 of the map.
  if (number > 127) return vraskState().data.roomMap[number & 0x7F];
  return number;
}

int resourceRoom() { return room().resourceRoom; }

int roomWidthPixels() { return room().widthPixels; }

// Ends what belongs to the room being left: scripts of room objects, local scripts and flobject
// scripts, then the flobjects themselves and the new names of objects left behind. Scripts of
// other kinds keep running. The object count must still be the old room's, so startScene clears it
// only afterwards.
void stopRoomScripts() {
  for (int i = 0; i < kScriptSlotCount; ++i) {
    ScriptSlot& slot = scriptState().slots[i];
    if (slot.where != kWhereRoomObject && slot.where != kWhereLocal && slot.where != kWhereFlobject) continue;
    if (slot.status == kSlotFree) continue;
    // A script cannot be dropped in the middle of a cutscene, since nothing would be left to end
    // it.
    if (slot.cutsceneCount != 0) {
      fatalError(slot.where == kWhereLocal ? "Script %d stopped with active cutscene/override in exit"
                                           : "Object %d stopped with active cutscene/override in exit",
                 slot.number);
    }
    slot.status = kSlotFree;
  }
  if (vraskState().tables.roomObjects) {
    for (int i = 0; i <= room().objectCount && i < roomObjectCapacity(); ++i) {
      // Byte 22 is the flobject number, and 0 for an ordinary room object.
      const int flobject = roomObjectEntry(i)[22];
      if (flobject != 0) freeGlob(kResFlobject, flobject);
    }
  }
  if (uint8_t* names = vraskState().tables.newNames) {
    for (int i = 1; i < 50; ++i) {
      const int object = qon::LoadLE16(names + 2 * i);
      // Only names of objects with owner 15 go. An object that was picked up has its holder as
      // owner and keeps its new name.
      if (object == 0 || getOwner(object) != 15) continue;
      freeGlob(kResNewName, i);
      qon::StoreLE16(names + 2 * i, 0);
    }
  }
}

void runExitScripts() {
  // Variables 30 and 31 name the scripts around the exit code. Each is read when its turn comes,
  // so the exit code can still change 31.
  runScriptVariable(30);
  runRoomCode(room().exitCode, kExitCodeScript);
  runScriptVariable(31);
}

void runEntryScripts() {
  runScriptVariable(28);
  runRoomCode(room().entryCode, kEntryCodeScript);
  runScriptVariable(29);
}

void loadRoomHeader() {
  RoomState& r = room();
  r.exitCode = r.entryCode = r.image = r.palettes = 0;
  // Freed first because copyChunkInto does nothing when a chunk is missing, and the last room's
  // boxes would then stay in force.
  freeGlob(kResBoxes, 1);
  freeGlob(kResBoxes, 2);
  for (int slot = 1; slot <= 4; ++slot) freeGlob(kResScaleTable, slot);
  copyChunkInto(kTagBOXD, 2);
  copyChunkInto(kTagBOXM, 1);
  loadScaleSlots(findChunk(kTagSCAL, roomBlock()));
  const uint8_t* block = roomBlock();  // taken again: the allocations above may move the room
  const uint8_t* header = findChunk(format::kTagRMHD, block);
  // 12 bytes are the 8-byte chunk header plus the two 16-bit fields read below.
  if (!header || qon::LoadBE32(header + 4) < 12) fatalError("Room %d has no room header", vraskState().currentRoom);
  // The width is stored in units of 8 pixels: 40 gives 320.
  r.widthPixels = qon::LoadLE16(header + 8) * 8;
  r.height = qon::LoadLE16(header + 10);
  if (const uint8_t* images = findChunk(format::kTagRMIM, block)) r.image = offsetOf(findChunkB(format::kTagIM00, images), block);
  r.exitCode = offsetOf(findChunk(kTagEXCD, block), block);
  r.entryCode = offsetOf(findChunk(kTagENCD, block), block);
  ScriptState& s = scriptState();
  for (uint32_t& entry : s.localScripts) entry = 0;
  // A null block continues the previous search, so no other findChunk call may slip into this
  // loop.
  for (const uint8_t* chunk = findChunk(kTagLSCR, block); chunk; chunk = findChunk(kTagLSCR, nullptr)) {
    const int number = chunk[8];
    // A number outside the table is skipped instead of being written past its end.
    if (number >= kFirstLocalScript && number - kFirstLocalScript < kLocalScriptEntries) {
      s.localScripts[number - kFirstLocalScript] = offsetOf(chunk, block);
    }
  }
  r.palettes = offsetOf(findChunk(kTagPALS, block), block);
  // A room without palettes keeps the one on screen (our own test rooms have none).
  if (r.palettes != 0) setPalette(0);
  initCycles(findChunk(format::kTagCYCL, block));
  const uint8_t* transparent = findChunk(format::kTagTRNS, block);
  r.transparentColour =
      transparent && qon::LoadBE32(transparent + 4) > 8 ? transparent[8] : format::kDefaultTransparentColour;
  // Comes last because it needs the height and may move the room, after which the block pointer
  // above is stale.
  allocZPlaneBuffer();
}

void allocZPlaneBuffer() {
  RoomState& r = room();
  int planes = 1;
  if (const uint8_t* images = findChunk(format::kTagRMIM, roomBlock())) {
    const uint8_t* header = findChunkB(format::kTagRMIH, images);
    if (header && qon::LoadBE32(header + 4) >= 10) planes = qon::LoadLE16(header + 8) + 1;
  }
  // With a height of 144 a plane takes 149 * 40 = 5960 bytes; a plane count of 2 in the header
  // makes three planes, 17880 bytes.
  const uint32_t planeBytes = static_cast<uint32_t>(r.height + 5) * 40;
  // Sized in full: a 16-bit size would cut a tall room's last planes short.
  uint8_t* buffer = allocGlob(kResBuffer, 9, static_cast<int32_t>(planeBytes * static_cast<uint32_t>(planes)));
  std::memset(buffer, 0, static_cast<size_t>(planeBytes) * planes);
  for (int i = 0; i < 4; ++i) r.zPlaneOffsets[i] = planeBytes * static_cast<uint32_t>(i);
}

// Fills the table in three passes: code offsets and object numbers, then image offsets matched by
// number, then the remaining fields from the code headers. In an entry the image offset is at 0,
// the code offset at 4 and the object number at 8.
void loadRoomObjects() {
  RoomState& r = room();
  const int number = vraskState().currentRoom;
  const uint8_t* block = roomBlock();
  const uint8_t* header = findChunk(format::kTagRMHD, block);
  // The count byte lies just past the 12 bytes loadRoomHeader insists on, so a shorter header
  // means no objects.
  const int count = header && qon::LoadBE32(header + 4) > 12 ? header[12] : 0;
  // Entries are numbered from 1, so a table of capacity n holds n - 1 objects.
  if (count >= roomObjectCapacity()) fatalError("More than %d objects in room %d", roomObjectCapacity() - 1, number);
  r.objectCount = 0;
  std::memset(vraskState().tables.roomObjects, 0, static_cast<size_t>(kRoomObjectEntryBytes) * roomObjectCapacity());
  for (int i = 1; i <= count; ++i) {
    const uint8_t* code = findChunk(format::kTagOBCD, i == 1 ? block : nullptr);
    if (!code) fatalError("Room %d missing object code block(s)", number);
    uint8_t* entry = roomObjectEntry(i);
    qon::StoreLE32(entry + 4, offsetOf(code, block));
    // The nested search uses findChunkB, because the outer loop continues its own findChunk search
    // on the next turn.
    const uint8_t* codeHeader = findChunkB(kTagCDHD, code);
    if (!codeHeader) fatalError("Room %d missing object code block(s)", number);
    qon::StoreLE16(entry + 8, qon::LoadLE16(codeHeader + 8));
  }
  for (int i = 1; i <= count; ++i) {
    const uint8_t* image = findChunk(kTagOBIM, i == 1 ? block : nullptr);
    if (!image) fatalError("Room %d missing object image block(s)", number);
    const uint8_t* imageHeader = findChunkB(kTagIMHD, image);
    if (!imageHeader) fatalError("Room %d missing object image block(s)", number);
    const int object = qon::LoadLE16(imageHeader + 8);
    // Images need not come in the order of the code blocks, so they are matched by object number.
    for (int j = 1; j <= count; ++j) {
      if (qon::LoadLE16(roomObjectEntry(j) + 8) == object) qon::StoreLE32(roomObjectEntry(j), offsetOf(image, block));
    }
  }
  for (int i = 1; i <= count; ++i) {
    uint8_t* entry = roomObjectEntry(i);
    fillRoomObjectFromCode(entry, block + qon::LoadLE32(entry + 4));
    entry[22] = 0;
  }
  r.objectCount = count;
}

void startScene(int number, int actor, int object) {
  RoomState& r = room();
  ScriptState& s = scriptState();
  r.targetRoom = static_cast<int16_t>(number);
  if (r.exitEffect != 0) postExitEffect(r.exitEffect);
  if (s.pendingTransition != 0) postEnterEffect(s.pendingTransition);
  postRoomChangeAndWait(number);  // the host hears of the change before anything of the old room stops
  if (s.currentSlot == kNoSlot) {
    r.changerScript = 0;
    r.changerOffset = -1;
  } else {
    const ScriptSlot& slot = s.slots[s.currentSlot];
    r.changerScript = slot.number;
    // Taking off the 8 header bytes that runRoomCode adds gives the offset of the chunk itself.
    r.changerOffset = slot.number != 0 ? static_cast<int32_t>(slot.offset) - 8 : -1;
  }
  stopTalking();
  transitionOut(r.exitEffect);
  r.entryEffect = s.pendingTransition;
  if (s.currentSlot != kNoSlot) {
    const ScriptSlot& slot = s.slots[s.currentSlot];
    if (slot.where != kWhereGlobal && slot.where != kWhereInventory) {
      if (slot.cutsceneCount != 0) {
        fatalError(slot.where == kWhereLocal ? "Script %d stopped with active cutscene/override in exit"
                                             : "Object %d stopped with active cutscene/override in exit",
                   slot.number);
      }
      s.currentSlot = kNoSlot;  // the script that left the room does not go on
    }
  }
  // Set before the exit code runs, while variable 4 still holds the old room, so that code can see
  // both numbers.
  writeVariable(72, number);
  runExitScripts();
  stopRoomScripts();
  stopCycle(0);
  for (int a = 1; a < kActorTableSize; ++a) hideActor(a);
  for (int i = 0; i < 256; ++i) r.colourMap[i] = static_cast<uint8_t>(i);
  clearDrawQueue();
  writeVariable(4, number);
  s.fullRedraw = true;
  VraskState& v = vraskState();
  // With 0 here, aging sees neither the old nor the new room as current.
  v.currentRoom = 0;
  ageGlobs();
  v.currentRoom = number;
  writeVariable(4, number);
  r.resourceRoom = roomResourceOf(number);
  writeVariable(22, r.resourceRoom);
  r.exitCode = r.entryCode = 0;
  r.objectCount = 0;
  for (uint32_t& entry : s.localScripts) entry = 0;
  if (number == 0) return;  // no objects, no entry code; the target stays 0
  ensureLoaded(kResRoom, r.resourceRoom);
  loadRoomHeader();
  loadRoomObjects();
  enterRoomCamera();
  writeVariable(41, r.widthPixels);
  writeVariable(54, r.height);
  if (r.resourceRoom != 0) {
    // A 640 pixel room gives 480 here, and a 320 pixel room gives 160, equal to variable 17.
    writeVariable(18, r.widthPixels - 160);
    writeVariable(17, 160);
    std::memset(gfxUsageBits(), 0, sizeof(uint32_t) * kRoomStripLimit);
  }
  if (actor != 0) {
    // 1 is an object of the room and 4 a flobject; at any other location there is no approach
    // point in this room.
    const int where = objectLocation(object);
    if (where != 1 && where != 4) fatalError("Object %d not in room %d", object, number);
    placeActorAtObject(actor, object, true);
  }
  for (int a = 1; a < kActorTableSize; ++a) {
    if (actorRecord(a).room == number) showActor(a);
  }
  // Cleared after the first placement, so that only the entry code can set it. If that code did
  // not place the actor, the actor is put at the object once more, this time without the turn.
  r.egoPlaced = false;
  runEntryScripts();
  if (actor != 0 && !r.egoPlaced) placeActorAtObject(actor, object, false);
  syncRoomChange();
  // The boxes were copied afresh from the room above, so the flags have to be set again on each
  // entry.
  if (number == kRoomWithBlockedBoxes && getClass(kBlockingObject, kBlockingClass)) {
    setBoxFlags(4, kBoxDisabled);
    setBoxFlags(3, kBoxDisabled);
  }
  // -1 says that no change is under way; the new picture is still to be revealed, which the next
  // flag records.
  r.targetRoom = -1;
  r.transitionPending = true;
}

}  // namespace vrask
