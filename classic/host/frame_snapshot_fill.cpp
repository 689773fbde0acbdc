/*
 * Copies the running classic engine's state into one snapshot per call of Fill, with per-room
 * changes for the presentation. Fill takes the snapshot to write from Filling and the last one
 * from Latest, runs the steps in a fixed order, then flips the shared index. The order matters:
 * the room number decides which objects are listed, actors may hide listed objects, and inventory
 * and actors read fields their own snapshot still holds from its earlier fill. The dialog step
 * runs scripts, so the steps after it see the engine as those scripts left it. Counters, talk
 * texts and the palette memo live in the shared globals and outlast a single fill.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/input_ops.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/costume_drawing.h"
#include "classic/graphics/object_images.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/bridge_ops.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_localization.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/engine_text.h"
#include "classic/host/frame_snapshot_state.h"
#include "classic/host/host_hooks.h"
#include "classic/host/in_toilet_phrase.h"
#include "classic/host/message_hooks.h"
#include "runtime/byte_order.h"
#include "runtime/sorted_map.h"
#include "runtime/string.h"

namespace vrask {

// The fill, in its order: running scripts, room numbers, room objects, actors,
// talk texts, inventory, sentence, dialog choices (frame_snapshot_dialog.cpp),
// engine state, verbs, palette. The per-room fixes below match the
// remastered presentation's art to the classic game's rooms.

namespace r = verb_record;

namespace {

FrameSnapshotGlobals& g() { return frameSnapshotGlobals(); }

void copyText(char* dst, int size, const char* text) {
  // strncpy zeroes the rest of the buffer but leaves a text that is too long without an end, so
  // the last byte is set by hand. A null text gives an empty one; size must be at least 1.
  std::strncpy(dst, text ? text : "", static_cast<size_t>(size - 1));
  dst[size - 1] = 0;
}

// The bytes of a resource in memory without touching its age (the snapshot
// only looks); null when it is not loaded.
const uint8_t* resourceBytes(int type, int number, uint32_t* size) {
  const ResourceTypeTable& table = vraskState().resources.types[type];
  if (number < 0 || number >= static_cast<int>(table.address.size()) || !table.address[number]) return nullptr;
  *size = getGlobSize(type, number);
  // The pointer starts 8 bytes into the stored block. The size is written on success only, so
  // callers set it to 0 first.
  return table.address[number] + 8;
}

int objectCount() { return vraskState().data.maxs[format::kMaxsGlobalObjects]; }

// A variable read without range errors: 0 outside the table (or without one).
int variable(int n) {
  const VraskState& v = vraskState();
  if (!v.tables.variables || n < 0 || n >= v.data.maxs[format::kMaxsVariables]) return 0;
  // Values are signed 16-bit: stored bytes FF FF read as -1, not 65535.
  return static_cast<int16_t>(qon::LoadLE16(v.tables.variables + 2 * n));
}

bool bitVariable(int n) {
  const VraskState& v = vraskState();
  if (!v.tables.bitVariables || n < 0 || n >= v.data.maxs[format::kMaxsBitVariables]) return false;
  // Eight variables share a byte, lowest bit first: variable 69 is bit 5 of byte 8.
  return (v.tables.bitVariables[n >> 3] >> (n & 7)) & 1;
}

int objectStateField(int object) {
  if (object < 0 || object >= objectCount() || !vraskState().tables.objectOwnerState) return -1;
  // The state is the high half of the byte, less one: 0x20 gives 1 and 0x0F gives -1. An object
  // outside the table also gives -1, so callers can't tell the two apart.
  return (vraskState().tables.objectOwnerState[object] >> 4) - 1;
}

uint32_t objectClassBits(int object) {
  if (object < 0 || object >= objectCount() || !vraskState().tables.objectClasses) return 0;
  return qon::LoadLE32(vraskState().tables.objectClasses + 4 * object);
}

bool innermostCutscene(int* firstArgument) {
  const ScriptState& s = scriptState();
  // With no valid entry the argument is left untouched, so callers start it at 0. With a valid
  // entry it is written even when the result is false for want of an override offset.
  if (s.cutsceneIndex < 0 || s.cutsceneIndex >= kCutsceneEntries) return false;
  const CutsceneEntry& entry = s.cutscenes[s.cutsceneIndex];
  *firstArgument = entry.firstArgument;
  return entry.overrideOffset != 0;
}

bool cutsceneOfKind134() {
  int argument = 0;
  return innermostCutscene(&argument) && (argument == 1 || argument == 3 || argument == 4);
}

// The visibility walk of the room table: every parent up the chain is in the
// state its child requires. A chain that leaves the table or loops is not visible.
bool parentChainHolds(int index, int count) {
  // A chain without repeats visits at most count entries, so count + 1 rounds are enough to reach
  // its end; using them all up means a loop. Byte 19 names the parent (0 for none), and byte 20
  // must equal the high half of the parent's byte 21: 0x10 matches a parent byte of 0x13.
  for (int steps = 0; steps <= count; ++steps) {
    const uint8_t* entry = roomObjectEntry(index);
    const int parent = entry[19];
    if (parent == 0) return true;
    if (parent > count) return false;
    if ((roomObjectEntry(parent)[21] & 0xF0) != entry[20]) return false;
    index = parent;
  }
  return false;
}

// The pointer leads into the list itself, so callers can change the entry in place. Use it before
// the list grows or is reordered.
ClassicRoomObject* findListed(qon::Array<ClassicRoomObject>& list, int object) {
  for (ClassicRoomObject& entry : list) {
    if (entry.object == object) return &entry;
  }
  return nullptr;
}

// ---- Limbs ---------------------------------------------------------------------

// A costume read within its bytes; every read outside answers 0 and marks it bad.
struct CostumeView {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  int colours = 0;
  // Once set it stays set, so a caller can make several reads and test once afterwards. It is
  // mutable because the const readers set it.
  mutable bool bad = false;
  uint8_t byteAt(uint32_t at) const {
    if (at >= size) {
      bad = true;
      return 0;
    }
    return data[at];
  }
  uint16_t wordAt(uint32_t at) const { return static_cast<uint16_t>(byteAt(at) | (byteAt(at + 1) << 8)); }
  // The colours start at byte 8 and the offset words follow them. With 16 colours the command
  // table's offset is at 24 and the frame table's offset for limb 3 is at 32.
  uint32_t commandTable() const { return wordAt(8 + colours); }
  uint32_t frameTable(int limb) const { return wordAt(10 + colours + 2 * limb); }
};

bool costumeView(int costume, CostumeView* view) {
  uint32_t size = 0;
  const uint8_t* bytes = resourceBytes(kResCostume, costume, &size);
  // Past the 8-byte header, 42 bytes cover the command table's offset word even with 32 colours (8
  // + 32 + 2). Reads further in rely on byteAt for their limits.
  if (!bytes || size < 8 + 42) return false;
  view->data = bytes + 8;  // past the chunk header
  view->size = size - 8;
  // The top bit is not part of the format; FillActors reads it separately as the flag that cancels
  // mirroring.
  const int format = view->data[7] & 0x7F;
  if (format == 0x59 || format == 0x61) {
    view->colours = 32;
  } else if (format == 0x58 || format == 0x60) {
    view->colours = 16;
  } else {
    return false;
  }
  return true;
}

bool skippedCommand(uint8_t command) { return (command >= 113 && command <= 120) || command == 124; }

void fillLimbs(ClassicActorEntry& entry, const ActorRecord& a, int costume) {
  // Blank limbs first: an unknown costume, a limb that is off or hidden, and a read outside the
  // data all leave them that way.
  for (ClassicLimb& limb : entry.limbs) limb = ClassicLimb{};
  CostumeView c;
  if (!costumeView(costume, &c)) return;
  const int speed = std::max(a.animSpeed, 1);
  // Each drawn limb moves the start point of the ones after it. A limb takes the sums before
  // adding its own move, so if limb 0 moves 5 to the right, limb 1 starts at x = 5. Skipped limbs
  // add nothing.
  int moveX = 0;
  int moveY = 0;
  for (int n = 0; n < kSnapshotLimbs; ++n) {
    ClassicLimb& limb = entry.limbs[n];
    const uint16_t current = a.limbCurrent[n];
    if (current == kLimbOff || (a.hiddenLimbs >> n) & 1) continue;
    const uint32_t index = current & 0x7FFF;
    const uint8_t command = c.byteAt(c.commandTable() + index);
    const int image = command & 0x7F;
    if (image == 0x7B) continue;
    const uint32_t frame = c.wordAt(c.frameTable(n) + 2 * static_cast<uint32_t>(image));
    // Stops at the first bad read: limbs already filled stay, this one and the later ones remain
    // blank.
    if (c.bad) return;
    limb.visible = 1;
    limb.width = c.byteAt(frame);
    limb.height = c.byteAt(frame + 2);
    limb.x = static_cast<int16_t>(moveX);
    limb.y = static_cast<int16_t>(-moveY);
    moveX += static_cast<int16_t>(c.wordAt(frame + 8));
    moveY += static_cast<int16_t>(c.wordAt(frame + 10));
    limb.frame = static_cast<int16_t>(image);
    // Position and length count commands that show a frame, each lasting the
    // actor's animation speed in passes.
    const uint32_t start = a.limbStart[n] & 0x7FFF;
    // An end before the start is raised to the start, so the count below looks at one command at
    // least.
    const uint32_t end = std::max<uint32_t>(a.limbEnd[n] & 0x7FFF, start);
    int before = 0;
    int total = 0;
    for (uint32_t i = start; i <= end && i - start < 0x8000; ++i) {
      if (skippedCommand(c.byteAt(c.commandTable() + i))) continue;
      ++total;
      if (i < index) ++before;
    }
    // With commands 10 to 15 all showing frames, the current one at 12, a speed of 3 and a counter
    // of 1, the position is 2 * 3 + 1 = 7 and the length 6 * 3 = 18. Capping the counter at speed
    // - 1 keeps the position from running into the next command.
    limb.position = static_cast<int16_t>(before * speed + std::min(a.animCounter, speed - 1));
    limb.length = static_cast<int16_t>(total * speed);
    if (c.bad) {
      limb = ClassicLimb{};
      return;
    }
  }
}

// Per-costume fixes to the limbs, applied once the entry is listed after `previous`.
void fixLimbs(ClassicActorEntry& entry, const ActorRecord& a, int room, ClassicActorEntry* previous) {
  ClassicLimb* limbs = entry.limbs;
  auto hide = [](ClassicLimb& limb) { limb = ClassicLimb{}; };
  if (room == 42 && entry.costume == 229 && a.currentAnim == 17) hide(limbs[2]);
  if (room == 19 && entry.costume == 87 && limbs[3].frame == 17 && limbs[1].frame == 29 && limbs[1].position < 2) {
    hide(limbs[3]);
  }
  // These two costumes depend on the actor listed just before them. From position 20 on, 365
  // blanks that actor's limb 15; 367 shows its own limb 15 only while that actor's is below
  // position 8, and never when it is first in the list.
  if (entry.costume == 365 && limbs[15].position >= 20 && previous) hide(previous->limbs[15]);
  if (entry.costume == 367 && !(previous && previous->limbs[15].position < 8)) hide(limbs[15]);
}

int substitutedCostume(int room, int costume, const ActorRecord& a, bool bitVariable106) {
  static const int kFrom[] = {187, 191, 192, 203, 207, 209, 210, 211, 212, 213, 225};
  static const int kTo[] = {687, 691, 692, 603, 607, 609, 610, 611, 612, 613, 625};
  if (room != 36 && room != 39 && room != 40) return costume;
  for (size_t i = 0; i < std::size(kFrom); ++i) {
    if (kFrom[i] != costume) continue;
    // Either sign is enough: palette entries 2 and 3 set to 233 and 232, or the bit variable.
    // Costume 187 accepts the palette sign alone, so with just the bit set 192 becomes 692 while
    // 187 stays.
    const bool remapped = a.actorPalette[2] == 233 && a.actorPalette[3] == 232;
    if (remapped || (costume != 187 && bitVariable106)) return kTo[i];
  }
  return costume;
}

}  // namespace

// ---- The fill ----------------------------------------------------------------

void ClassicFrameSnapshot::Fill() {
  FrameSnapshotGlobals& s = g();
  // The dialog step runs engine scripts from inside the fill. Should one of them lead back here,
  // the inner call returns instead of starting over on a half-filled snapshot.
  if (s.filling) return;
  s.filling = true;
  ClassicFrameSnapshot& snap = Filling();
  const ClassicFrameSnapshot& previous = Latest();
  HostState& host = vraskState().host;
  snap.sequence = ++s.fillCounter;
  snap.flags[kFlagRestartOrLoad] = host.restartOrLoad ? 1 : 0;
  // Cleared once copied, so a restart or load is flagged in a single snapshot. The room change
  // flag is only read here.
  host.restartOrLoad = false;
  snap.flags[kFlagRoomChange] = host.snapshotRoomChange ? 1 : 0;
  // FillPalette sets this to 0 on a black screen. The next fill therefore sees 1 and the one after
  // it 2, which is what the "less than 2" test in FillRoomObjects counts on.
  ++s.framesSinceBlack;
  // This changes the engine, not just the snapshot. It runs before the steps that copy class bits,
  // so the same snapshot already shows object 182 without the class.
  if (previous.presentationRoom == 26 && bitVariable(69) &&
      objectCount() > 182 && (objectClassBits(182) >> 31) & 1u) {
    putClass(182, 32, false);
  }
  snap.FillRunningScripts();
  snap.FillRoomNumbers(previous);
  snap.FillRoomObjects(previous);
  snap.FillActors();
  snap.FillTalkTexts();
  snap.FillInventory(previous);
  snap.FillSentence(previous);
  // Presses verbs and runs scripts, so engine variables, verbs and palette are copied after it.
  // Moving it changes which of the steps see the effects of those scripts.
  snap.FillDialogChoices();
  snap.FillEngineState();
  snap.flags[kFlagUserInput] = host.userInputCopy ? 1 : 0;
  snap.FillVerbs();
  snap.FillPalette();
  // The reference taken above still names the snapshot just filled, so the time and the ready mark
  // below go to the right one after the flip.
  s.index ^= 1;
  snap.elapsedSeconds = static_cast<float>(snap.stopwatch.GetElapsedSeconds());
  snap.stopwatch.Restart();
  if (!s.hold) snap.ready = 1;
  s.filling = false;
}

void ClassicFrameSnapshot::FillRunningScripts() {
  runningScripts.Clear();
  flags[kFlagScriptFrozen] = 0;
  const ScriptState& st = scriptState();
  for (int slot = 1; slot < kScriptSlotCount; ++slot) {
    const ScriptSlot& s = st.slots[slot];
    // The low seven bits hold the slot's state and the frozen bit is tested apart from them, so a
    // frozen script still counts as running.
    if ((s.status & 0x7F) == kSlotFree) continue;
    runningScripts.PushBack(s.number);
    if (s.status & kSlotFrozenBit) flags[kFlagScriptFrozen] = 1;
  }
  roomEntryScript = static_cast<uint32_t>(vraskState().room.changerScript);
  roomEntryOffset = vraskState().room.changerOffset;
}

void ClassicFrameSnapshot::FillRoomNumbers(const ClassicFrameSnapshot& previous) {
  const int room = vraskState().currentRoom;
  // Resets the intensity on the fill that enters room 88; later fills find 88 in the previous
  // snapshot and leave the value alone.
  if (previous.presentationRoom != 88 && room == 88) uniformIntensity = 255;
  presentationRoom = engineRoom = static_cast<uint8_t>(room);
  screenValue = virtualScreens().screens[kMainScreen].topline;
  cameraX = static_cast<uint16_t>(vrask::cameraX());
  // Outside these cutscenes both numbers stay equal. Inside them only the presentation's number
  // changes; the engine's room is kept beside it.
  if (!cutsceneOfKind134()) return;
  switch (room) {
    case 11: presentationRoom = 91; break;
    case 29: if (isScriptRunning(149)) presentationRoom = 95; break;
    case 57: presentationRoom = 92; break;
    case 59: presentationRoom = 94; break;
    case 89: presentationRoom = 93; break;
    default: break;
  }
}

void ClassicFrameSnapshot::FillRoomObjects(const ClassicFrameSnapshot& previous) {
  // The previous fill's state field of every listed object.
  qon::SortedMap<int32_t, int16_t> before;
  before.Reserve(static_cast<uint32_t>(previous.roomObjects.Count()));
  for (const ClassicRoomObject& entry : previous.roomObjects) before.Insert(entry.object, entry.state);
  roomObjects.Clear();
  const VraskState& v = vraskState();
  // Entries are numbered from 1, so the last usable index is the capacity less one. Without a
  // table nothing is listed.
  const int count = v.tables.roomObjects ? std::min(v.room.objectCount, roomObjectCapacity() - 1) : 0;
  const bool talkShows = g().talkAccumulator.Count() > 0;
  // Runs from the last entry to the first, so the list is in reverse table order. The pairs at the
  // end of this method are put right against that order.
  for (int index = count; index >= 1; --index) {
    const uint8_t* e = roomObjectEntry(index);
    ClassicRoomObject o;
    o.object = static_cast<int16_t>(qon::LoadLE16(e + 8));
    o.entry = static_cast<int16_t>(index);
    o.selectable = ((objectClassBits(o.object) >> 31) & 1u) ? 0 : 1;
    // The table stores places and sizes in units of 8: a stored 12 becomes 96.
    o.x = static_cast<int16_t>(qon::LoadLE16(e + 10) * 8);
    o.y = static_cast<int16_t>(static_cast<int16_t>(qon::LoadLE16(e + 12)) * 8);
    o.width = static_cast<int16_t>(qon::LoadLE16(e + 14) * 8);
    o.height = static_cast<int16_t>(qon::LoadLE16(e + 16) * 8);
    o.state = static_cast<int16_t>(objectStateField(o.object));
    const int16_t* old = before.FindValue(static_cast<int32_t>(o.object));
    o.previousState = old ? *old : -1;
    o.visible = o.object != 0 && parentChainHolds(index, count) ? 1 : 0;
    if (o.object != 0) {
      const std::string name = objectOrActorName(o.object);
      int n = 0;
      for (char c : name) {
        // Drops every '@' (64) from the name and stops one byte short of the buffer's end.
        if (c != 64 && n < kSnapshotTextBytes - 1) o.name[n++] = c;
      }
    }
    // The state is changed after the previous one was looked up, so the next fill compares against
    // the changed value. Object 52 goes from -1 to 1 while the third component of palette colour
    // 187 is 0.
    if (o.object == 445 && o.state == 2) o.state = 0;
    if (o.object == 52 && o.state == -1 && paletteState().currentPalette[187 * 3 + 2] == 0) o.state = 1;
    // The object is left out, not just hidden, so the next fill finds no earlier state for it and
    // reports -1. allBlack still comes from this snapshot's earlier fill, because the palette step
    // runs later.
    if (presentationRoom == 31 && o.object == 269 &&
        ((talkShows && allBlack) || g().framesSinceBlack < 2)) {
      continue;
    }
    roomObjects.PushBack(o);
  }
  switch (v.currentRoom) {
    case 47: {
      // Hiding 477 has to come before the ordering below: hidden entries take no part in it, and a
      // swap would put another object behind this pointer.
      ClassicRoomObject* o477 = findListed(roomObjects, 477);
      const ClassicRoomObject* o481 = findListed(roomObjects, 481);
      if (o477 && o477->visible && o481 && o481->visible && o481->state != -1) o477->visible = 0;
      OrderRoomObjectPair(roomObjects, 482, 485);
      OrderRoomObjectPair(roomObjects, 477, 484);
      break;
    }
    case 33: OrderRoomObjectPair(roomObjects, 289, 291); break;
    case 58: OrderRoomObjectPair(roomObjects, 609, 612); break;
    case 34: OrderRoomObjectPair(roomObjects, 303, 315); break;
    default: break;
  }
}

// Makes a stand before b by swapping just those two; the rest keep their places. For a = 482 and b
// = 485, the list 485, 300, 482 becomes 482, 300, 485. Nothing moves unless both are visible with
// a state other than -1.
void ClassicFrameSnapshot::OrderRoomObjectPair(qon::Array<ClassicRoomObject>& list, int a, int b) {
  int first = -1;
  int second = -1;
  for (uint32_t i = 0; i < list.Count(); ++i) {
    const ClassicRoomObject& entry = list[i];
    if (!entry.visible || entry.state == -1) continue;
    if (entry.object == a && first < 0) first = static_cast<int>(i);
    if (entry.object == b && second < 0) second = static_cast<int>(i);
  }
  if (first < 0 || second < 0 || second > first) return;
  std::swap(list[static_cast<uint32_t>(first)], list[static_cast<uint32_t>(second)]);
}

void ClassicFrameSnapshot::FillActors() {
  actors.Clear();
  const int room = vraskState().currentRoom;
  if (room == 0) return;
  // Bit variable 106 as this snapshot copied it at its own previous fill.
  const bool bitVariable106 = BitVariable(106);
  auto wornVisibly = [room](int costume, int except) {
    for (int other = 1; other < kActorTableSize; ++other) {
      const ActorRecord& o = actorRecord(other);
      if (other != except && o.room == room && o.shown && o.costume == costume) return true;
    }
    return false;
  };
  bool wearer210 = false;
  for (int other = 1; other < kActorTableSize; ++other) {
    const ActorRecord& o = actorRecord(other);
    // Looks at the whole actor table, whatever the room, and is settled before the main loop so
    // that costume 201's rule doesn't depend on actor order.
    if (o.shown && o.needRedraw && (o.costume == 210 || o.costume == 211)) wearer210 = true;
  }
  for (int actor = 1; actor < kActorTableSize; ++actor) {
    const ActorRecord& a = actorRecord(actor);
    if (a.room != room || !a.shown) continue;
    ClassicActorEntry entry;
    entry.actor = static_cast<uint16_t>(actor);
    // A forced plane wins; otherwise the box's value is used, held to the number of planes the
    // room has.
    entry.zPlane = a.forcedZPlane != 0 ? a.forcedZPlane : std::min(roomZPlaneCount(), a.boxMask);
    entry.x = static_cast<int16_t>(a.x);
    entry.y = static_cast<int16_t>(a.y - a.elevation);
    // 255 is full size, so 255 gives 1.0 and larger scales are cut to it.
    entry.scaleX = static_cast<float>(std::min(a.scaleX, 255)) / 255.0f;
    entry.scaleY = static_cast<float>(std::min(a.scaleY, 255)) / 255.0f;
    entry.elevation = a.elevation;
    entry.costume = static_cast<uint16_t>(a.costume);
    CostumeView view;
    const bool mirrorAlways = costumeView(a.costume, &view) && (view.data[7] & 0x80) != 0;
    entry.facingFlag = a.facing == 0 && !mirrorAlways ? 1 : 0;
    entry.animationFlags = static_cast<uint8_t>(a.moving);
    entry.animationBit1 = (a.moving >> 1) & 1;
    copyText(entry.name, kSnapshotTextBytes, actorNameText(actor).c_str());
    // Substitutions of the remastered art.
    const int costume = a.costume;
    if (room == 57 && costume == 299 && wornVisibly(298, actor)) continue;
    if (room == 57 && costume == 80) {
      // Changes an object that is already listed, so the room objects must be filled before the
      // actors.
      if (ClassicRoomObject* o = findListed(roomObjects, 593)) o->visible = 0;
    }
    if (room == 1 && costume == 1) entry.depthOffset = 100;
    if (room == 29 && costume == 302 && entry.zPlane == 2 && a.y == 112 && a.x >= 330 && a.x <= 350) entry.zPlane = 0;
    // The rules here test the engine's costume number, not the entry's, so a substitution doesn't
    // switch any of them on or off.
    entry.costume = static_cast<uint16_t>(substitutedCostume(room, costume, a, bitVariable106));
    if (room == 59 && costume == 263 && actor == 6) entry.costume = 463;
    if (room == 69 && (costume == 263 || costume == 5)) entry.zPlane = 1;
    if (room == 84 && (costume == 302 || costume == 303 || costume == 304)) {
      // Stretches x from 14..340 to -60..405 and holds it at the ends: 14 gives -60, 177 is
      // halfway and gives 172, and 340 gives 405.
      const double t = std::clamp((a.x - 14) / 326.0, 0.0, 1.0);
      entry.x = static_cast<int16_t>(std::trunc(t * 465.0 - 60.0));
    }
    const bool otherRooms = room != 1 && room != 29 && room != 36 && room != 39 && room != 40 && room != 59 && room != 84;
    if (costume == 201 && otherRooms && wearer210) {
      const ClassicRoomObject* o382 = findListed(roomObjects, 382);
      // The plane is cleared unless object 382 is listed with a state other than 0; a state of -1
      // also keeps the plane.
      if (!(o382 && o382->state != 0)) entry.zPlane = 0;
    }
    if (room == 61 && costume == 324 && entry.facingFlag) {
      entry.costume = 824;
      entry.x = static_cast<int16_t>(entry.x - 1);
    }
    // Limbs are read from the costume the engine wears, since the substituted numbers stand for
    // the presentation's art.
    fillLimbs(entry, a, costume);
    // Points into the list, so fixLimbs has to use it before the new entry is added.
    ClassicActorEntry* before = actors.Count() > 0 ? &actors[actors.Count() - 1] : nullptr;
    fixLimbs(entry, a, room, before);
    actors.PushBack(entry);
  }
}

void ClassicFrameSnapshot::FillTalkTexts() {
  ++talkGeneration;
  talkTexts.Clear();
  for (const ClassicTalkText& text : g().talkAccumulator) talkTexts.PushBack(text);
}

void ClassicFrameSnapshot::FillInventory(const ClassicFrameSnapshot& previous) {
  // The choices are those of this snapshot's earlier fill, as the dialog step comes later. If it
  // held a dialog then, its inventory is kept as it was.
  if (ready && dialogChoices.Count() > 0) return;
  const VraskState& v = vraskState();
  if (!v.tables.inventory) return;
  const int owner = variable(1);
  inventoryScroll = 0;
  if (variableNamesArray(148)) inventoryScroll = peekArrayElement(148, 0, owner);
  const int size = std::min<int>(v.data.maxs[format::kMaxsInventory], kSnapshotInventorySlots);
  bool changed = false;
  for (int slot = 1; slot < size; ++slot) {
    ClassicInventoryEntry& entry = inventory[slot];
    const ClassicInventoryEntry& old = previous.inventory[slot];
    const int object = qon::LoadLE16(v.tables.inventory + 2 * slot);
    entry.object = static_cast<uint16_t>(object);
    entry.present = object != 0 && object < objectCount() && getOwner(object) == owner ? 1 : 0;
    entry.classBits = objectClassBits(object);
    if (entry.present) {
      const int verb = objectDefaultVerb(object);
      // An object without a default verb keeps the one from the previous snapshot while it stays
      // in the same slot. If the slot held something else, the verb is 0xFFFF.
      entry.defaultVerb = verb != 0 ? static_cast<uint16_t>(verb) : (old.object == object ? old.defaultVerb : 0xFFFF);
    } else {
      entry.defaultVerb = 0xFFFF;
    }
    if (entry.object != old.object || entry.defaultVerb != old.defaultVerb || entry.present != old.present) changed = true;
  }
  // Posted once after the loop, however many slots differ from the previous snapshot.
  if (changed) postInventoryOrVerbsChanged();
}

void ClassicFrameSnapshot::FillSentence(const ClassicFrameSnapshot& previous) {
  copySentenceText(sentenceText, kSnapshotTextBytes);
  sentenceLineValid = 0;
  const int v107 = variable(107);
  const int v108 = variable(108);
  const int v109 = variable(109);
  const int v110 = variable(110);
  // Highlighting wins over the variables. Otherwise variable 110 decides which one counts: 109
  // when it is set, 108 when it is 0.
  if (isSentenceHighlighted()) {
    sentenceState = 3;
  } else if ((v110 != 0 && v109 != 0) || (v110 == 0 && v108 != 0)) {
    sentenceState = 2;
  } else {
    sentenceState = 1;
  }
  sentenceVar107 = sentenceState == 3 ? 0 : v107;
  ClassicSentence fresh;
  copySentence(&fresh);
  const ClassicSentence& old = previous.sentence;
  // A name keeps the form it was first shown in while its object stays.
  if (fresh.objectA == old.objectA && strcasecmp(fresh.objectAName, old.objectAName) == 0) {
    std::memcpy(fresh.objectAName, old.objectAName, sizeof(fresh.objectAName));
  }
  // The second name goes by its object number alone, while the first must also match apart from
  // case.
  if (fresh.objectB == old.objectB) std::memcpy(fresh.objectBName, old.objectBName, sizeof(fresh.objectBName));
  sentence = fresh;
  noRememberedVerb = rememberedVerb() == -1 ? 1 : 0;
  // Reads the sentence stored above, so it has to follow that assignment.
  BuildSentenceLine();
}

void ClassicFrameSnapshot::BuildSentenceLine() {
  IClassicShellServices& shell = ClassicShell();
  IClassicLocalization* localization = shell.GetLocalization();
  auto lookup = [localization](const char* key) -> std::string {
    // Falls back to the key itself when there is no localization, no key text or no translation,
    // so the line still shows the classic words.
    if (!localization || !key || !*key) return std::string(key ? key : "");
    const char* text = localization->Lookup(key, nullptr);
    return std::string(text ? text : key);
  };
  // "X in toilet" is translated in two parts.
  std::string objectA;
  char phrase[kSnapshotTextBytes];
  if (localizeInToiletPhrase(phrase, sizeof(phrase), sentence.objectAName)) {
    objectA = phrase;
  } else {
    objectA = lookup(sentence.objectAName);
  }
  auto capitalised = [&shell](const std::string& text) {
    qon::String name(text.c_str());
    shell.CapitalizeFirstLetter(name);
    return std::string(name.CStr());
  };
  std::string line = lookup(sentence.verbName) + " ";
  if (sentence.objectA != 0) {
    // The parts bring their own spaces, and doubled ones stay: "Give", "key", "to" and "man" make
    // "Give  Key  to Man " when nothing is translated. A second object is added only if there is a
    // first.
    line += " " + capitalised(objectA) + " ";
    line += " " + lookup(sentence.prepositionText);
    if (sentence.objectB != 0) line += " " + capitalised(lookup(sentence.objectBName)) + " ";
  }
  copyText(sentenceLine, kSnapshotTextBytes, line.c_str());
  sentenceLineValid = 1;
}

void ClassicFrameSnapshot::FillEngineState() {
  const VraskState& v = vraskState();
  const uint16_t* maxs = v.data.maxs;
  if (v.tables.variables) {
    // Copies no more than both tables hold. Snapshot entries past that keep what they had.
    const int count = std::min<int>(maxs[format::kMaxsVariables], kSnapshotVariables);
    for (int i = 0; i < count; ++i) variables[i] = static_cast<int16_t>(qon::LoadLE16(v.tables.variables + 2 * i));
  }
  if (v.tables.bitVariables) {
    const int bytes = std::min<int>(maxs[format::kMaxsBitVariables] / 8, kSnapshotBitVariableBytes);
    std::memcpy(bitVariables, v.tables.bitVariables, static_cast<size_t>(bytes));
  }
  const int objects = std::min(objectCount(), kSnapshotObjects);
  if (v.tables.objectClasses && v.tables.objectOwnerState) {
    for (int i = 0; i < objects; ++i) classBits[i] = qon::LoadLE32(v.tables.objectClasses + 4 * i);
    std::memcpy(ownerState, v.tables.objectOwnerState, static_cast<size_t>(objects));
  }
  int argument = 0;
  // Set only when the innermost cutscene has an override offset; a cutscene without one doesn't
  // count.
  flags[kFlagCutsceneActive] = innermostCutscene(&argument) ? 1 : 0;
  flags[kFlagCutsceneKind] = cutsceneOfKind134() ? 1 : 0;
}

void ClassicFrameSnapshot::FillVerbs() {
  // Texts stay in their entries (most verbs keep theirs from fill to fill);
  // entries past the count are not read.
  verbCount = 0;
  upArrow.id = upArrow.slot = downArrow.id = downArrow.slot = 0xFFFFFFFFu;
  upArrow.text = downArrow.text = "";
  highlightedVerb = -1;
  const bool otherLanguage = hostLanguageIndex() > 0;
  const int slots = verbSlotCount();
  for (int slot = 1; slot < slots && verbCount < kSnapshotVerbs; ++slot) {
    const uint8_t* record = verbRecord(slot);
    const int id = record[r::kId];
    if (id == 0 || record[r::kSaveId] != 0 || record[r::kMode] != kVerbOn) continue;
    ClassicVerbEntry& entry = verbs[verbCount];
    uint32_t size = 0;
    const uint8_t* label = resourceBytes(kResVerb, slot, &size);
    char text[kSnapshotTextBytes];
    uint32_t n = 0;
    if (label && record[r::kKind] == kVerbText) {
      const uint32_t start = skipLeadingEscapes(label, size);
      // Stops at a zero byte, at the label's end or one byte short of the buffer. Verbs that
      // aren't text get an empty string.
      while (start + n < size && label[start + n] != 0 && n < kSnapshotTextBytes - 1) {
        text[n] = static_cast<char>(label[start + n]);
        ++n;
      }
    }
    text[n] = 0;
    if (otherLanguage) {
      if (std::strcmp(text, "L\xB0k at") == 0) copyText(text, sizeof(text), "Look at");
      if (std::strcmp(text, "Pu\xB8") == 0) copyText(text, sizeof(text), "Pull");
    }
    if (std::strcmp(entry.text.CStr(), text) != 0) entry.text = text;
    entry.id = static_cast<uint32_t>(id);
    entry.slot = static_cast<uint32_t>(slot);
    entry.imageObject = qon::LoadLE16(record + r::kImageObject);
    if (highlightedVerb < 0 && record[r::kColour] == 3) highlightedVerb = verbCount;
    // Ids 103 to 105 are told apart by height: y = 152 is the up arrow and y = 176 the down arrow.
    // If none is found, id and slot stay 0xFFFFFFFF.
    if (id >= 103 && id <= 105) {
      const int y = static_cast<int16_t>(qon::LoadLE16(record + r::kY));
      if (y == 152) upArrow = entry;
      if (y == 176) downArrow = entry;
    }
    ++verbCount;
  }
  fillSnapshotVerbCells();
  // Empties the verb list after the loop and the cells have been filled; the arrows found above
  // are kept.
  if (dialogShowing()) {
    verbCount = 0;
    highlightedVerb = -1;
  }
  const int x = variable(20);
  const int y = variable(21);
  objectUnderMouse = vraskState().currentRoom != 0 ? findObjectAt(x, y) : 0;
  objectVerbCount = listObjectVerbs(objectUnderMouse, objectVerbs, kSnapshotObjectVerbsFilled);
}

void ClassicFrameSnapshot::FillPalette() {
  copyPalette(palette);
  copyActorPalettes(actorPalettes);
  rangeRatioC0 = rangeRatioD0 = 1.0f;
  const bool room = vraskState().currentRoom != 0;
  const uint8_t* own = nullptr;
  int colours = 0;
  const bool haveOwn = room && currentRoomPalette(&own, &colours);
  if (!room) {
    // Without a room the colours count as unfaded, at ratio 1. A room without a palette takes the
    // other path, at ratio 0.
    for (auto& entry : ratios) entry[0] = entry[1] = entry[2] = 1.0f;
    allBlack = midBlack = midMax = 0;
    return;
  }
  if (!haveOwn) {
    // No room colours: every component's is 0, and so is its ratio.
    std::fill_n(&ratios[0][0], 3 * kPaletteEntries, 0.0f);
    allBlack = midBlack = midMax = 0;
    return;
  }
  // Each component's ratio (as paletteRatio gives it for a range of one
  // entry) from a table of every 6-bit quotient; a room colour of 0 gives 0.
  static const auto* quotients = [] {
    auto* table = new float[64][64];
    for (int now = 0; now < 64; ++now) {
      for (int stored = 0; stored < 64; ++stored) {
        table[now][stored] = stored == 0 ? 0.0f : static_cast<float>(now) / static_cast<float>(stored);
      }
    }
    return table;
  }();
  constexpr int kComponents = 3 * kPaletteEntries;
  uint8_t now[kComponents];
  uint8_t stored[kComponents] = {};
  for (int i = 0; i < kComponents; ++i) now[i] = palette[i] & 63;
  const int ownComponents = 3 * std::clamp(colours, 0, static_cast<int>(kPaletteEntries));
  // Room colours go from 8 bits to the 6 bits the palette is compared in: 255 becomes 63, so a
  // full current value gives ratio 1. Components past the room's own colours stay 0.
  for (int i = 0; i < ownComponents; ++i) stored[i] = static_cast<uint8_t>(own[i] >> 2);
  PaletteStepMemo& memo = g().paletteMemo;
  // The results depend on these two arrays alone, so equal arrays let the ratios and flags be
  // taken over unchanged.
  if (memo.valid && std::memcmp(memo.now, now, kComponents) == 0 &&
      std::memcmp(memo.stored, stored, kComponents) == 0) {
    std::memcpy(ratios, memo.ratios, sizeof(ratios));
    rangeRatioC0 = memo.rangeRatioC0;
    rangeRatioD0 = memo.rangeRatioD0;
    allBlack = memo.allBlack;
    midBlack = memo.midBlack;
    midMax = memo.midMax;
    // The counter is not part of the stored results, so it must be reset here too; otherwise a
    // screen that stays black would seem to have ended.
    if (allBlack) g().framesSinceBlack = 0;
    return;
  }
  float* out = &ratios[0][0];
  for (int i = 0; i < kComponents; ++i) out[i] = quotients[now[i]][stored[i]];
  // Channel sums of the three runs the ranges are made of: 16-191, 0xC0-0xCF, 0xD0-0xFF.
  struct Sums {
    uint32_t now[3] = {};
    uint32_t stored[3] = {};
  };
  // Both ends are included, counted in colours of three components each.
  auto sum = [&now, &stored](int first, int last) {
    Sums s;
    for (int i = 3 * first; i < 3 * (last + 1); i += 3) {
      for (int c = 0; c < 3; ++c) {
        s.now[c] += now[i + c];
        s.stored[c] += stored[i + c];
      }
    }
    return s;
  };
  const Sums mid = sum(16, 191);
  const Sums c0 = sum(0xC0, 0xCF);
  const Sums d0 = sum(0xD0, 0xFF);
  auto ratio = [](const Sums& s, int c) {
    // Divides the sums, not the single ratios: 10 and 30 over 20 and 60 give 40 / 80 = 0.5. A
    // channel with no room colour gives 0.
    return s.stored[c] == 0 ? 0.0f : static_cast<float>(s.now[c]) / static_cast<float>(s.stored[c]);
  };
  auto uniform = [&ratio](const Sums& s) {
    const float red = ratio(s, 0), green = ratio(s, 1), blue = ratio(s, 2);
    // Ratios of 0.5, 0.505 and 0.5 count as an even fade and give 0.5; with 0.6 in one channel the
    // result is 1, meaning no common factor.
    return std::fabs(red - green) < 0.01f && std::fabs(green - blue) < 0.01f && std::fabs(red - blue) < 0.01f ? red
                                                                                                               : 1.0f;
  };
  auto black = [&ratio](const Sums& s) { return ratio(s, 0) == 0 && ratio(s, 1) == 0 && ratio(s, 2) == 0; };
  // Joins the three runs into colours 16 to 255; the first 16 have no say in whether the screen is
  // black.
  Sums all = mid;
  for (int c = 0; c < 3; ++c) {
    all.now[c] += c0.now[c] + d0.now[c];
    all.stored[c] += c0.stored[c] + d0.stored[c];
  }
  bool max = true;
  // One component below 63 among colours 16 to 191 is enough to clear it.
  for (int i = 3 * 16; i < 3 * 192; ++i) max &= now[i] == 63;
  rangeRatioC0 = uniform(c0);
  rangeRatioD0 = uniform(d0);
  allBlack = black(all) ? 1 : 0;
  if (allBlack) g().framesSinceBlack = 0;
  midBlack = black(mid) ? 1 : 0;
  midMax = max ? 1 : 0;
  std::memcpy(memo.now, now, kComponents);
  std::memcpy(memo.stored, stored, kComponents);
  std::memcpy(memo.ratios, ratios, sizeof(ratios));
  memo.rangeRatioC0 = rangeRatioC0;
  memo.rangeRatioD0 = rangeRatioD0;
  memo.allBlack = allBlack;
  memo.midBlack = midBlack;
  memo.midMax = midMax;
  // Marked valid after both inputs and results are stored, so the next fill can compare against a
  // complete set.
  memo.valid = true;
}

}  // namespace vrask
