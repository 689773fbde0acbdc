/*
 * Runs the game's bytecode in a fixed set of slots that take turns. A start or a pass over the
 * slots makes one current, resolves where its code lies and dispatches opcodes until a handler
 * leaves no slot current. A nested start notes its caller, and the caller is looked up again
 * afterwards. Code lives in heap blocks that can move, so the position is kept as an offset, saved
 * before a slot is left and resolved again when it resumes. Current slot, base, limit and position
 * are state shared with the opcode handlers.
 */
#include "zindle/scripts.h"

#include <cstring>

#include "zindle/data_files.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/objects.h"

namespace zindle {

namespace {

// Only valid while a slot is current; kNoSlot would index past the table.
ScriptSlot& currentSlot() { return zs().scripts.slots[zs().scripts.current]; }

// Clears the count in the low seven bits and keeps the top bit: 0x83 becomes 0x80.
void clearUse(uint8_t* use) { *use &= 0x80; }

}  // namespace

// --- Operands ---

void ZindleCodeOverrun() {
  ScriptState& sc = zs().scripts;
  // With no current slot, slot 0 stands in so that the message can still be built without reading
  // past the table.
  const ScriptSlot& slot = sc.slots[sc.current < kScriptSlots ? sc.current : 0];
  ZindleDataError("script slot %d (kind %d, number %d): code runs past its block at offset %u", sc.current,
                  slot.kind & 0x3F, slot.number, sc.ip);
}

void ZindleRefreshCode() {
  ZindleState& s = zs();
  // If the heap has not been compacted since the base was resolved, there is nothing to refresh
  // and the fetch really did run past the code.
  if (s.scripts.current == kNoSlot || s.scripts.codeGeneration == s.heap.compactions) ZindleCodeOverrun();
  // Copied because a failed resolve sets the current slot to kNoSlot, and the message still needs
  // the number.
  const uint8_t current = s.scripts.current;
  const uint32_t ip = s.scripts.ip;
  if (!ZindleResolveBase()) ZindleDataError("script slot %d: its code was freed while it ran", current);
  s.scripts.ip = ip;
  if (s.scripts.ip >= s.scripts.codeLimit) ZindleCodeOverrun();
}

uint8_t ZindleObjectFlags(int object) {
  return object >= 0 && object < fmt::kMaxObjects ? zs().room.objectFlags[object] : 0;
}

uint8_t ZindleFetchObjectFlags() {
  ZindleState& s = zs();
  const uint16_t object = ZindleFetchWordOrVar(0x80);
  // Remembered so that a later flag write goes to the same object without fetching the operand
  // again.
  s.scripts.currentObject = object;
  return ZindleObjectFlags(object);
}

void ZindleWriteCurrentObjectFlags(uint8_t flags) {
  RoomState& room = zs().room;
  const uint16_t object = zs().scripts.currentObject;
  if (object < fmt::kMaxObjects) room.objectFlags[object] = flags;
  // These two entries are set again on every write, whichever object it was for, so a value
  // written to one of them does not last.
  room.objectFlags[182] = 0x8F;
  room.objectFlags[193] = 0x8F;
}

bool ZindleGetBitVar(uint16_t n) {
  // The number holds the variable above its low four bits and the bit in them: 0x0123 is bit 3 of
  // variable 18.
  const int var = n >> 4;
  if (var >= kVariables) return false;
  return (zs().scripts.vars[var] >> (n & 15)) & 1;
}

void ZindleSetBitVar(uint16_t n, bool on) {
  const int var = n >> 4;
  if (var >= kVariables) {
    ZindleDebug("bit variable %u is past the variables; not written", n);
    return;
  }
  uint16_t& v = zs().scripts.vars[var];
  const uint16_t bit = static_cast<uint16_t>(1u << (n & 15));
  v = on ? static_cast<uint16_t>(v | bit) : static_cast<uint16_t>(v & ~bit);
}

// --- Slots ---

void ZindleSavePc() {
  ScriptState& sc = zs().scripts;
  if (sc.current < kScriptSlots) sc.slots[sc.current].offset = static_cast<uint16_t>(sc.ip);
}

bool ZindleResolveBase() {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  ScriptSlot& slot = sc.slots[sc.current];
  uint32_t base = 0;
  uint32_t limit = 0;
  // The two top bits of the kind are flags, so only the rest selects where the code comes from.
  switch (slot.kind & 0x3F) {
    case kGlobalScript: {
      const uint32_t block = slot.number < fmt::kScripts ? s.tables.scripts[slot.number] : 0;
      if (block != 0) {
        // Offsets in a global script count from behind the record header, so the limit shrinks by
        // the same amount. Room and inventory code counts from the start of the block.
        base = block + fmt::kRecordHeader;
        limit = ZindleBlockSize(block) - fmt::kRecordHeader;
      }
      break;
    }
    case kRoomCode: {
      const uint32_t block = s.room.loaded != 0 ? s.tables.rooms[s.room.loaded - 1] : 0;
      if (block != 0) {
        base = block;
        limit = ZindleBlockSize(block);
      }
      break;
    }
    case kInventoryCode: {
      const uint32_t block = slot.number < kInventorySlots ? s.tables.inventory[slot.number] : 0;
      if (block != 0) {
        base = block;
        limit = ZindleBlockSize(block);
      }
      break;
    }
    default:
      ZindleFatalError(kErrorSlotKind);
  }
  // Marks the base as good for the heap as it is now; a different compaction count later means
  // that it has to be resolved again.
  sc.codeGeneration = s.heap.compactions;
  // The block is gone, so the slot is freed and nothing stays current. A caller must not go on
  // fetching after false.
  if (base == 0) {
    slot.status = 0;
    sc.current = kNoSlot;
    sc.codeBase = 0;
    sc.codeLimit = 0;
    return false;
  }
  sc.codeBase = base;
  sc.codeLimit = limit;
  return true;
}

void ZindleReloadPc() {
  ScriptState& sc = zs().scripts;
  if (sc.current == kNoSlot) return;
  // Saved first, because the position is read back from the slot once the new base is known.
  ZindleSavePc();
  if (ZindleResolveBase()) sc.ip = sc.slots[sc.current].offset;
}

void ZindleLeaveSlot() {
  ZindleSavePc();
  zs().scripts.current = kNoSlot;
}

void ZindleStepBackAndLeave(uint32_t opcodeAt) {
  // The slot keeps the address of the opcode itself, so the same opcode runs again when the slot
  // gets its next turn.
  zs().scripts.ip = opcodeAt;
  ZindleLeaveSlot();
}

int ZindleFindFreeSlot() {
  ScriptState& sc = zs().scripts;
  // Slot 0 is never handed out, which lets other code use 0 for "no slot found".
  for (int i = 1; i < kScriptSlots; ++i) {
    if (sc.slots[i].status == 0) return i;
  }
  ZindleFatalError(kErrorNoScriptSlot);
}

void ZindleStartScript(int n) {
  ZindleState& s = zs();
  // Stopping first means that at most one instance runs. It also clears the use count, so the
  // increment below takes 0x80 to 0x81.
  ZindleStopScript(n);
  if (n < 0 || n >= fmt::kScripts) ZindleDataError("script %d: outside 0-%d", n, fmt::kScripts - 1);
  if (s.tables.scripts[n] == 0) {
    ZindleLoadScript(n);
    // Loading may move blocks, so the script that asked for the start gets its base resolved
    // again.
    ZindleReloadPc();
  }
  uint8_t& use = s.tables.scriptUse[n];
  use = static_cast<uint8_t>((use & 0x80) | ((use + 1) & 0x7F));
  const int slot = ZindleFindFreeSlot();
  ScriptSlot& entry = s.scripts.slots[slot];
  entry = ScriptSlot{};
  // Status 2 is ready to run, 1 counts down a delay and 0 is free; 0x80 on top means frozen.
  entry.status = 2;
  entry.kind = kGlobalScript;
  entry.number = static_cast<uint8_t>(n);
  ZindleRunSlotNested(slot);
}

void ZindleStopScript(int n) {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  for (int i = 1; i < kScriptSlots; ++i) {
    ScriptSlot& slot = sc.slots[i];
    if (slot.number == n && (slot.kind & 0x3F) == kGlobalScript && slot.status != 0) {
      slot.number = 0;
      slot.status = 0;
      // A script stopping itself is no longer current: its slot may go to a new
      // instance at once, whose start must not take this one's position.
      if (i == sc.current) sc.current = kNoSlot;
    }
  }
  if (n >= 0 && n < fmt::kScripts) clearUse(&s.tables.scriptUse[n]);
  for (int i = 0; i < sc.callCount; ++i) {
    // An instance waiting further up the call stack is wiped to 255, so that returning to it finds
    // no caller to resume.
    if (sc.calls[i].number == n && sc.calls[i].kind == kGlobalScript) sc.calls[i] = CallEntry{255, 255};
  }
}

void ZindleStopScriptOrSelf(int n) {
  ScriptState& sc = zs().scripts;
  if (sc.current == kNoSlot) {
    if (n != 0) ZindleStopScript(n);
    return;
  }
  // Number 0 means the script that is running now.
  if (n == 0) n = currentSlot().number;
  if (sc.current != 0 && currentSlot().number == n) {
    if ((currentSlot().kind & 0x3F) == kGlobalScript) {
      ZindleStopScript(n);
    } else {
      // Room and inventory code has no entry in the script use table, so freeing the slot is
      // enough.
      currentSlot().status = 0;
    }
    sc.current = kNoSlot;
    return;
  }
  ZindleStopScript(n);
}

// A waiting or frozen script counts as running, since its status is not 0.
bool ZindleIsScriptRunning(int n) {
  const ScriptState& sc = zs().scripts;
  for (int i = 0; i < kScriptSlots; ++i) {
    const ScriptSlot& slot = sc.slots[i];
    if (slot.status != 0 && slot.number == n && (slot.kind & 0x3F) == kGlobalScript) return true;
  }
  return false;
}

void ZindleRunSlotNested(int slot) {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  if (sc.callCount >= kCallStackDepth) {
    ZindleDebug("nested script call %d (at most %d)", sc.callCount + 1, kCallStackDepth);
    ZindleFatalError(kErrorCallDepth);
  }
  CallEntry caller{255, 255};
  if (sc.current != kNoSlot) {
    ZindleSavePc();
    // Kept by number and kind and not by slot, because the slot may have gone to other code by the
    // time the nested script returns.
    caller = CallEntry{currentSlot().number, currentSlot().kind};
  }
  sc.calls[sc.callCount++] = caller;
  sc.current = static_cast<uint8_t>(slot);
  if (ZindleResolveBase()) {
    sc.ip = sc.slots[slot].offset;
    ZindleDispatch();
  }
  sc.current = kNoSlot;
  if (sc.callCount == 0) return;  // a restart emptied the stack: no caller is left
  const CallEntry back = sc.calls[--sc.callCount];
  if (back.number == 255) return;
  // If the caller was stopped meanwhile, no slot matches, none stays current and the outer
  // dispatch loop ends too.
  for (int i = 1; i < kScriptSlots; ++i) {
    const ScriptSlot& candidate = sc.slots[i];
    if (candidate.number == back.number && candidate.kind == back.kind && candidate.status != 0) {
      sc.current = static_cast<uint8_t>(i);
      if (ZindleResolveBase()) sc.ip = candidate.offset;
      return;
    }
  }
}

void ZindleDispatch() {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
#ifdef ZEMBROLIA_FUZZING
  // A script that loops without a break holds the interpreter for good, as
  // the original did; under the fuzzers such a loop ends as a fatal error.
  uint32_t opcodesLeft = 100000;
#endif
  // The handlers end this loop: a break, a delay or a stop leaves kNoSlot behind.
  while (sc.current != kNoSlot) {
#ifdef ZEMBROLIA_FUZZING
    if (--opcodesLeft == 0) ZindleDataError("script %d runs on without a break", sc.slots[sc.current].number);
#endif
    const uint8_t op = ZindleFetchByte();
    sc.opcode = op;
    kOpcodeTable[op]();
  }
}

void ZindleRunAllSlots() {
  ScriptState& sc = zs().scripts;
  for (int i = 0; i < kScriptSlots; ++i) {
    // Delayed (1) and frozen (0x82) slots are passed over. A script started into a higher slot
    // during the pass has already run nested, and runs once more here if it is still ready.
    if (sc.slots[i].status != 2) continue;
    sc.current = static_cast<uint8_t>(i);
    if (!ZindleResolveBase()) continue;
    sc.ip = sc.slots[i].offset;
    ZindleDispatch();
  }
}

void ZindleAdvanceDelays() {
  ScriptState& sc = zs().scripts;
  for (ScriptSlot& slot : sc.slots) {
    if (slot.status != 1) continue;
    // The three bytes form one counter, lowest first, that runs up to overflow. From FE FF FF the
    // first call gives FF FF FF and the second wraps all three to 0, which makes the slot ready.
    if (++slot.delay[0] != 0) continue;
    if (++slot.delay[1] != 0) continue;
    if (++slot.delay[2] != 0) continue;
    slot.status = 2;
  }
}

void ZindleFreezeOthers() {
  ScriptState& sc = zs().scripts;
  for (int i = kScriptSlots - 1; i >= 1; --i) {
    ScriptSlot& slot = sc.slots[i];
    if (i == sc.current) continue;
    // The flag is added over the old status, so a waiting slot (0x81) goes back to waiting.
    // Freezing twice changes nothing more, and one unfreeze undoes it. Kind bit 0x40 exempts a
    // slot.
    if (slot.status != 0 && !(slot.kind & 0x40)) slot.status |= 0x80;
  }
}

void ZindleUnfreezeAll() {
  ScriptState& sc = zs().scripts;
  for (int i = 1; i < kScriptSlots; ++i) sc.slots[i].status &= 0x7F;
}

void ZindleRunRoomScript(uint16_t offset, uint8_t number) {
  const int slot = ZindleFindFreeSlot();
  ScriptSlot& entry = zs().scripts.slots[slot];
  entry = ScriptSlot{};
  entry.offset = offset;
  entry.status = 2;
  entry.kind = kRoomCode;
  entry.number = number;
  ZindleRunSlotNested(slot);
}

uint16_t ZindleFindVerbEntry(int verb, int object) {
  ZindleState& s = zs();
  if (ZindleFindObject(object) == 255) return 0;
  const uint32_t limit = s.room.foundLimit;
  for (uint32_t at = fmt::kObjVerbs;; at += 2) {
    if (at >= limit) ZindleDataError("object %d: verb table runs past its record", object);
    const uint8_t v = ZindleBlock(s.room.foundRecord)[at];
    if (v == 0) return 0;
    if (at + 1 >= limit) ZindleDataError("object %d: verb table runs past its record", object);
    // The first match wins, and verb 255 matches any verb, so entries behind it are not reached.
    // The result is the position of the pair; the code offset is the byte after it.
    if (v == verb || v == 255) return static_cast<uint16_t>(at);
  }
}

void ZindleStartObjectCode(int verb, int objectA, int objectB) {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  const int where = ZindleFindObject(objectA);
  if (where == 255) return;
  const int index = where == 1 ? s.room.foundIndex : s.room.foundSlot;
  // The offset in a verb table counts from the object's record, but room code runs from the start
  // of the room block. An object at 0x300 with code at 0x20 starts at 0x320.
  const uint16_t roomOffset = where == 1 ? s.room.foundOffset : 0;
  uint8_t kind = where == 1 ? kRoomCode : kInventoryCode;
  int v = verb;
  if (v == 253) kind |= 0x80;
  // Verb 250 runs the entry of verb 253, but its slot also gets the 0x40 bit that keeps it from
  // being frozen.
  if (v == 250) {
    kind |= 0xC0;
    v = 253;
  }
  if (v == 254) {
    kind |= 0x80;
    for (ScriptSlot& slot : sc.slots) {
      // Verb 254 stops the object's code started by either 253 or 250, so the 0x40 bit is left out
      // of the comparison.
      if ((slot.kind & ~0x40) == kind && slot.number == index) slot.status = 0;
    }
    return;
  }
  int slot = 0;
  for (int i = 1; i < kScriptSlots; ++i) {
    // Code of the same object and kind that is still active is restarted in its own slot and does
    // not take a second one.
    if (sc.slots[i].kind == kind && sc.slots[i].number == index && sc.slots[i].status != 0) {
      slot = i;
      break;
    }
  }
  if (slot == 0) slot = ZindleFindFreeSlot();
  const uint16_t entry = ZindleFindVerbEntry(v, objectA);
  // The slot has not been touched yet, so code already running there goes on when the object has
  // no such verb.
  if (entry == 0) return;
  const uint8_t codeOffset = ZindleBlock(s.room.foundRecord)[entry + 1];
  if (codeOffset == 0) return;
  ScriptSlot& target = sc.slots[slot];
  target = ScriptSlot{};
  target.offset = static_cast<uint16_t>(codeOffset + roomOffset);
  target.number = static_cast<uint8_t>(index);
  target.kind = kind;
  target.status = 2;
  // Variables 8 to 10 tell the code its verb and objects. Code started as 253 or 250 leaves them
  // as they were.
  if (v != 253) {
    sc.vars[8] = static_cast<uint16_t>(v);
    sc.vars[9] = static_cast<uint16_t>(objectA);
    sc.vars[10] = static_cast<uint16_t>(objectB);
  }
  ZindleRunSlotNested(slot);
}

void ZindleResetScripts() {
  ScriptState& sc = zs().scripts;
  for (ScriptSlot& slot : sc.slots) slot = ScriptSlot{};
  for (CallEntry& call : sc.calls) call = CallEntry{};
  sc.callCount = 0;
  // Without a current slot the dispatch loop stops, even when a running script caused the reset.
  sc.current = kNoSlot;
  sc.codeBase = 0;
  sc.codeLimit = 0;
  sc.ip = 0;
  sc.overrideSlot = kNoSlot;
  sc.overridePosition = 0;
  sc.cutsceneSlot = kNoSlot;
  sc.cutsceneVar21 = sc.cutsceneFlags = sc.cutsceneRoom = sc.cutsceneCameraMode = 0;
}

}  // namespace zindle
