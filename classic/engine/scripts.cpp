/*
 * Runs scripts as cooperative tasks in a fixed set of slots. Starting one fills a free slot, sets
 * its locals and runs it at once through runNested(), which notes the caller on the nesting stack
 * and goes back to it only if it is still the same live, unfrozen script. runAllScripts() gives
 * running slots their turn in a pass, and advanceScriptDelays() turns waiting slots into running
 * ones. Stopping a script also blanks its nesting entries, so it is not resumed as a caller. The
 * shared state is the ScriptState record, whose currentSlot says which slot is executing.
 */
#include "classic/engine/scripts.h"

#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/host/message_hooks.h"
#include "classic/engine/script_state.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/palette_ops.h"
#include "classic/sound/sound_ops.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: slots, starting, stopping, freezing, running.

namespace {

ScriptState& st() { return scriptState(); }

bool isObjectWhere(uint8_t where) {
  return where == kWhereInventory || where == kWhereRoomObject || where == kWhereFlobject;
}

// A non-null args must hold kStartArgCount values. Arguments are written in full, so nothing of
// the slot's previous script shows in them.
void setLocals(int slot, const int16_t* args) {
  for (int i = 0; i < kStartArgCount; ++i) st().locals[slot][i] = args ? args[i] : 0;
}

// Leaves delay, ranThisPass and cutsceneCount alone. Stopping or ending a script frees its slot
// only when cutsceneCount is 0, so the new script starts without open levels.
void fillSlot(int slot, int number, uint8_t where, uint32_t offset, int freezeResistant, int recursive) {
  ScriptSlot& s = st().slots[slot];
  s.where = where;
  s.freezeResistant = static_cast<uint8_t>(freezeResistant);
  s.number = static_cast<uint16_t>(number);
  s.offset = offset;
  s.status = kSlotRunning;
  s.recursive = static_cast<uint8_t>(recursive);
  s.freezeCount = 0;
  s.passes = 0;
}

}  // namespace

// Slot 0 is never handed out, which leaves room for 24 scripts; the stop and freeze loops skip it
// as well.
int findFreeSlot() {
  for (int slot = 1; slot < kScriptSlotCount; ++slot) {
    if (st().slots[slot].status == kSlotFree) return slot;
  }
  fatalError("Too many scripts running, %d max", kScriptSlotCount);
}

void clearScriptSlots() {
  for (ScriptSlot& slot : st().slots) slot = ScriptSlot{};
  for (NestingEntry& entry : st().nesting) entry = NestingEntry{};
  st().nestingDepth = 0;
  st().currentSlot = kNoSlot;
}

void startScript(int number, int freezeResistant, int recursive, const int16_t* args) {
  if (number == 0) return;
  if (number == 136) stopAllSounds();
  // Without the recursive flag a script has one instance at most. A script that restarts itself
  // this way loses its own slot here, so runNested() finds no caller to go back to.
  if (recursive == 0) stopScript(number);
  uint8_t where;
  uint32_t offset;
  if (number < kFirstLocalScript) {
    if (!getGlob(kResScript, number)) fatalError("Script %d is not in the data files", number);
    where = kWhereGlobal;
    offset = 8;
  } else {
    // Script 203 uses entry 3. Numbers from 257 on lie past the 57 entries and end in the same
    // fatal error as an entry of 0.
    const int entry = number - kFirstLocalScript;
    const uint32_t position = entry < kLocalScriptEntries ? st().localScripts[entry] : 0;
    if (position == 0) fatalError("Local script %d is not in room %d", number, vraskState().currentRoom);
    where = kWhereLocal;
    offset = position + 9;
  }
  const int slot = findFreeSlot();
  fillSlot(slot, number, where, offset, freezeResistant, recursive);
  if (number == 202 && actorRoom(5) == 1 && actorShown(5)) {
    // The one script whose loaded code is patched before it runs.
    uint8_t* code = getGlob(kResScript, number);
    if (code && offset + 44 <= getGlobSize(kResScript, number)) qon::StoreLE16(code + offset + 42, 250);
  }
  setLocals(slot, args);
  postScriptStarted(number, st().locals[slot]);
  runNested(slot);
}

void startObjectScript(int object, int verb, int freezeResistant, int recursive, const int16_t* args) {
  if (object == 0) return;
  if (recursive == 0) stopObjectScript(object);
  const int where = objectLocation(object);
  if (where == -1) fatalError("Code for object %d not in room %d", object, vraskState().currentRoom);
  const uint32_t entry = objectVerbEntry(object, verb);
  // The object's earlier code has already been stopped by now, even when the verb turns out to
  // have no code.
  if (entry == 0) return;
  const uint32_t codeOffset = objectCodeOffset(object);
  const int slot = findFreeSlot();
  fillSlot(slot, object, static_cast<uint8_t>(where), codeOffset + entry, freezeResistant, recursive);
  setLocals(slot, args);
  runNested(slot);
}

static void stopMatching(int number, bool objects) {
  for (int i = 1; i < kScriptSlotCount; ++i) {
    ScriptSlot& slot = st().slots[i];
    // Scripts and objects share the number field, so where has to tell script 20 from object 20.
    const bool kindMatches = objects ? isObjectWhere(slot.where) : (slot.where == kWhereGlobal || slot.where == kWhereLocal);
    if (slot.number != number || !kindMatches || slot.status == kSlotFree) continue;
    if (slot.cutsceneCount != 0) {
      fatalError(objects ? "Object %d stopped with active cutscene/override" : "Script %d stopped with active cutscene/override",
                 number);
    }
    slot.number = 0;
    slot.status = kSlotFree;
    if (st().currentSlot == i) st().currentSlot = kNoSlot;
  }
  // Entries are blanked, not removed: nestingDepth must keep matching the runNested() calls still
  // in progress, and those take kNoScript to mean that there is no caller.
  for (int i = 0; i < st().nestingDepth; ++i) {
    NestingEntry& entry = st().nesting[i];
    const bool kindMatches = objects ? isObjectWhere(entry.where) : (entry.where == kWhereGlobal || entry.where == kWhereLocal);
    if (entry.number == number && kindMatches) entry = NestingEntry{};
  }
}

void stopScript(int number) {
  // Only the low byte counts, so 256 becomes 0 and stops nothing.
  number &= 0xFF;
  if (number == 0) return;
  stopMatching(number, false);
}

void stopObjectScript(int object) {
  if (object == 0) return;
  stopMatching(object, true);
}

// Nesting entries are left as they are; runNested() notices the ended caller by its freed slot.
void endCurrentScript() {
  ScriptState& s = st();
  if (s.currentSlot == kNoSlot) return;
  ScriptSlot& slot = s.slots[s.currentSlot];
  if (slot.cutsceneCount != 0) {
    fatalError(isObjectWhere(slot.where) ? "Object %d ending with active cutscene/override"
                                         : "Script %d ending with active cutscene/override",
               slot.number);
  }
  slot.number = 0;
  slot.status = kSlotFree;
  s.currentSlot = kNoSlot;
}

void freezeScripts(int level) {
  for (int i = 1; i < kScriptSlotCount; ++i) {
    ScriptSlot& slot = st().slots[i];
    if (i == st().currentSlot || slot.status == kSlotFree) continue;
    // A level of 128 or more freezes even the resistant scripts.
    if (slot.freezeResistant && level < 128) continue;
    // Freezes are counted, so a slot frozen twice needs two calls of unfreezeScripts(). The bit is
    // added to the old status: a waiting slot becomes 0x81, which matches neither the run nor the
    // delay loop, and it goes on waiting with the same delay once the bit is cleared.
    ++slot.freezeCount;
    slot.status |= kSlotFrozenBit;
  }
  freezeColorCycles();
  // The slot that is starting a cutscene is released again whatever its count, since its start
  // script still has to run.
  const uint8_t starter = st().cutsceneStartingSlot;
  if (starter != kNoSlot && starter < kScriptSlotCount) {
    st().slots[starter].status &= static_cast<uint8_t>(~kSlotFrozenBit);
    st().slots[starter].freezeCount = 0;
  }
}

void unfreezeScripts() {
  for (int i = 1; i < kScriptSlotCount; ++i) {
    ScriptSlot& slot = st().slots[i];
    if (!(slot.status & kSlotFrozenBit)) continue;
    if (slot.freezeCount > 0) --slot.freezeCount;
    if (slot.freezeCount == 0) slot.status &= static_cast<uint8_t>(~kSlotFrozenBit);
  }
  unfreezeColorCycles();
}

void runAllScripts() {
  ScriptState& s = st();
  for (ScriptSlot& slot : s.slots) slot.ranThisPass = 0;
  s.currentSlot = kNoSlot;
  for (int i = 0; i < kScriptSlotCount; ++i) {
    // Tested at the slot's turn, so a script that an earlier one stopped or froze in this pass
    // does not run.
    if (s.slots[i].status != kSlotRunning || s.slots[i].ranThisPass) continue;
    loadSlotCode(i);
    runScriptSlice();
  }
}

void runNested(int slot) {
  ScriptState& s = st();
  if (s.nestingDepth >= kNestingDepth) fatalError("Too many nested scripts");
  NestingEntry& entry = s.nesting[s.nestingDepth++];
  if (s.currentSlot != kNoSlot) {
    // The caller's position must be saved before loadSlotCode() puts other code in its place.
    saveScriptPosition();
    entry.number = s.slots[s.currentSlot].number;
    entry.where = s.slots[s.currentSlot].where;
  } else {
    entry.number = kNoScript;
    entry.where = 0xFF;
  }
  entry.slot = s.currentSlot;

  loadSlotCode(slot);
  runScriptSlice();

  // Read only after the run, because stopMatching() may have blanked the entry meanwhile.
  const NestingEntry caller = s.nesting[--s.nestingDepth];
  if (caller.number != kNoScript && caller.slot < kScriptSlotCount) {
    const ScriptSlot& back = s.slots[caller.slot];
    // The caller's slot may have been freed and given to another script during the run, so number
    // and where must both still match.
    if (back.number == caller.number && back.where == caller.where && back.status != kSlotFree && back.freezeCount == 0) {
      loadSlotCode(caller.slot);
      return;
    }
  }
  s.currentSlot = kNoSlot;
}

void advanceScriptDelays(int units) {
  for (ScriptSlot& slot : st().slots) {
    if (slot.status != kSlotWaiting) continue;
    slot.delay -= units;
    // The delay has to fall below 0: a delay of 5 advanced by 5 units stays at 0, waiting, until a
    // later call takes more off.
    if (slot.delay < 0) {
      slot.status = kSlotRunning;
      slot.delay = 0;
    }
  }
}

// Variable 34 holds the number of the script to start, 0 for none. The value arrives in its local
// 0, and the other arguments are 0.
void runNotifyScript(int value) {
  const int script = readVariable(34);
  if (script == 0) return;
  int16_t args[kStartArgCount] = {};
  args[0] = static_cast<int16_t>(value);
  startScript(script, 0, 0, args);
}

// Waiting and frozen scripts count as running too; object code with the same number does not.
bool isScriptRunning(int number) {
  for (const ScriptSlot& slot : st().slots) {
    if (slot.number == number && (slot.where == kWhereGlobal || slot.where == kWhereLocal) && slot.status != kSlotFree) {
      return true;
    }
  }
  return false;
}

}  // namespace vrask
