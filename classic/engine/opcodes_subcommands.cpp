// The opcodes that read an inline sub-command byte: cursor, resource, room,
// actor, verb, print and talk, wait, array and dimension, verb parking,
// system and kernel commands. A sub-command a family does not list does
// nothing.
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/data_files.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/opcode_handlers.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/sentence_queue.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/cursor_ops.h"
#include "classic/graphics/palette_ops.h"
#include "classic/graphics/screen_ops.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/message_hooks.h"
#include "classic/sound/sound_ops.h"

namespace vrask {

// Sections: cursor, resources, room, actor, verb, print and talk, wait,
// arrays, verb parking, system, kernel.

namespace {

// Dispatches the opcodes whose meaning depends on a sub-command byte in the code; the chosen case
// then decides which operands to pop or which inline text to read. Several families work on a
// selection kept in the script state: one sub-command picks the actor or the verb, and later ones
// change it until another is picked. Printing works on slots that hold current settings and saved
// defaults, which a script loads, changes and then uses for its text. Most of the real work is
// passed on to the resource, graphics, verb, talk and array code.
ScriptState& st() { return scriptState(); }

int currentScriptNumber() { return st().currentSlot == kNoSlot ? 0 : st().slots[st().currentSlot].number; }

// --- cursor ---

void updateCursorVariables() {
  // Scripts see the raw counters, not the on/off flags made from them, so they can tell a cursor
  // hidden twice from one hidden once.
  writeVariable(52, st().cursorCounter);
  writeVariable(53, st().inputCounter);
}

// --- resources ---

void lockResource(int type, int number, bool lock) {
  // Numbers at or past the resource count, such as those of local scripts, have no entry in this
  // table, so there is nothing to lock.
  if (type == kResScript && number >= vraskState().resources.types[kResScript].count) return;
  // Room numbers above 127 are aliases: 130 stands for the room in entry 2 of the map.
  if (type == kResRoom && number > 127) number = vraskState().data.roomMap[number & 0x7F];
  if (!isGlobLoaded(type, number)) return;
  const ResourceTypeTable& table = vraskState().resources.types[type];
  const uint8_t flags = table.flags[static_cast<size_t>(number)];
  // Only the lock bit changes; the other flags are read and written back as they were.
  setGlobFlags(type, number, lock ? static_cast<uint8_t>(flags | kGlobLocked) : static_cast<uint8_t>(flags & ~kGlobLocked));
}

void nukeResource(int type, int number) {
  // Replaces the whole flag byte, so unlike in lockResource none of the earlier flags are kept.
  if (isGlobLoaded(type, number)) setGlobFlags(type, number, 127);
}

// --- print ---

void recordLineReference() {
  ScriptState& s = st();
  if (s.currentSlot == kNoSlot) return;
  const ScriptSlot& slot = s.slots[s.currentSlot];
  s.lineScript = slot.number;
  if (slot.where == kWhereGlobal) {
    // The offset is stored relative to the script, not to the memory block: an offset of 100 in a
    // global script is recorded as 92.
    s.lineOffset = static_cast<int32_t>(slot.offset) - 8;
  } else if (slot.where == kWhereLocal && slot.number >= kFirstLocalScript &&
             slot.number - kFirstLocalScript < kLocalScriptEntries) {
    // A local script lies inside its room, so its start is taken off along with 9 more bytes:
    // start 1000 and offset 1050 give 41. The range test before this keeps the index inside
    // localScripts.
    s.lineOffset = static_cast<int32_t>(slot.offset) - static_cast<int32_t>(s.localScripts[slot.number - kFirstLocalScript] + 9);
  } else {
    s.lineOffset = static_cast<int32_t>(slot.offset);
  }
}

// kind: 0-3 the string slot; actorSource: 0 none (255), 1 popped, 2 variable 1.
void printCommand(int slotNumber, int actorSource) {
  recordLineReference();
  PrintSlot& slot = st().printSlots[slotNumber];
  // Sub-commands change only the current settings. A script usually loads the defaults with 254,
  // adjusts them and prints with 75, while 255 saves the adjusted settings as new defaults.
  PrintSettings& p = slot.current;
  const int sub = fetchByte();
  switch (sub) {
    case 65: {
      p.y = stackPop();
      p.x = stackPop();
      // Position, centring and overhead placement exclude one another in part: a fixed position or
      // a centring choice turns overhead off, and 72 turns it on again.
      p.overhead = false;
      break;
    }
    case 66: p.colour = stackPop(); break;
    case 67: p.rightMargin = stackPop(); break;
    case 69: p.centred = true; p.overhead = false; break;
    case 71: p.centred = false; p.overhead = false; break;
    // There is no break here, so this case relies on fatalError not returning.
    case 72: p.overhead = true; p.noTalkAnimation = false; break;
    case 73: fatalError("SAY_VOICE DISABLED");
    case 74: p.noTalkAnimation = true; break;
    case 75: {
      const std::vector<uint8_t> text = fetchInlineText();
      const uint32_t length = static_cast<uint32_t>(text.size());
      // Only the actor forms (B8, B9) talk as an actor; the plain slot-0 form talks as 255.
      const int actor = slotNumber == 0 && actorSource != 0 ? st().printActor : 255;
      postTalkText(actor, slotNumber, text.data(), length);
      switch (slotNumber) {
        case 0: actorTalk(actor, text.data(), length); break;
        case 1: printString(1, text.data(), length); break;
        case 2: printSoundEscapes(text.data(), length); break;
        default: showSystemMessage(text.data(), length); break;
      }
      break;
    }
    case 254:
      // Throws away what the previous line changed, so its colour or position does not leak into
      // this one.
      slot.current = slot.defaults;
      // Only the form with a popped actor has one on the stack, and only for this sub-command; a
      // pop in the other forms would take a value that belongs to the script.
      if (actorSource == 1) st().printActor = stackPop();
      else if (actorSource == 2) st().printActor = readVariable(1);
      else st().printActor = 255;
      break;
    case 255: slot.defaults = slot.current; break;
    default: break;
  }
}

void talk(int actor) {
  std::vector<uint8_t> text = fetchInlineText();
  static const uint8_t kSkippedIntro[18] = {0xFF, 0x0A, 0xB2, 0xEE, 0xFF, 0x0A, 0xBA, 0x06, 0xFF,
                                            0x0A, 0x0E, 0x00, 0xFF, 0x0A, 0x00, 0x00, 0x49, 0x27};
  size_t skip = 0;
  // In room 34, a text that starts with these 18 bytes is used from byte 75 on, so 100 bytes
  // shrink to 25. The test for more than 75 bytes makes sure something remains and keeps the
  // comparison inside the text.
  if (vraskState().currentRoom == 34 && text.size() > 75 && std::memcmp(text.data(), kSkippedIntro, 18) == 0) skip = 75;
  recordLineReference();
  // There is no sub-command 254 in these opcodes, so the defaults are loaded and the actor set
  // here.
  st().printSlots[0].current = st().printSlots[0].defaults;
  st().printActor = actor;
  const uint32_t length = static_cast<uint32_t>(text.size() - skip);
  postTalkText(actor, 0, text.data() + skip, length);
  actorTalk(actor, text.data() + skip, length);
}

// --- arrays ---

void dimension(int sub, int variable, bool twoDimensional) {
  int kind = 0;
  switch (sub) {
    case 199: kind = 5; break;
    case 200: kind = 1; break;
    case 201: kind = 2; break;
    case 202: kind = 3; break;
    case 203: kind = 4; break;
    // Undefining takes no size, so it returns before the pops below. An unlisted number leaves the
    // stack alone as well.
    case 204: undefineArray(variable); return;
    default: return;
  }
  if (twoDimensional) {
    const int second = stackPop();
    const int first = stackPop();
    defineVariableArray(variable, kind, first, second);
  } else {
    // A one-dimensional array gets 0 as its first size, matching the row 0 with which it is read
    // and written.
    defineVariableArray(variable, kind, 0, stackPop());
  }
}

}  // namespace

// --- cursor -----------------------------------------------------------------

void opCursorCommand() {
  ScriptState& s = st();
  const int sub = fetchByte();
  // 144 to 147 force a counter to 1 or 0, while 148 to 151 step it, so that hide and show calls
  // can nest. From 1, two hides give -1, and a single show then gives 0, which is still off.
  switch (sub) {
    case 144: s.cursorCounter = 1; setHighlightedVerb(0); break;
    case 145: s.cursorCounter = 0; setHighlightedVerb(0); break;
    case 146: s.inputCounter = 1; break;
    case 147: s.inputCounter = 0; break;
    case 148:
      if (++s.cursorCounter > 1) showWarning("Cursor state greater than 1 in script %d", currentScriptNumber());
      setHighlightedVerb(0);
      break;
    case 149: --s.cursorCounter; setHighlightedVerb(0); break;
    case 150: ++s.inputCounter; break;
    case 151: --s.inputCounter; break;
    case 153: {
      const int room = stackPop();
      setCursorFromObject(stackPop(), room);
      break;
    }
    case 154: {
      const int y = stackPop();
      setCursorHotspot(stackPop(), y);
      break;
    }
    case 156: setCharset(stackPop()); break;
    case 157: {
      int16_t list[16];
      const int count = stackPopList(list, 16);
      // Colours past the end of the list keep their earlier values.
      for (int i = 0; i < count; ++i) s.currentColours[i] = static_cast<uint8_t>(list[i]);
      break;
    }
    case 214: setCursorTransparentColour(stackPop()); break;
    default: break;
  }
  // The flags are derived in one place after the switch, so no case can leave them out of step
  // with the counters.
  s.cursorOn = s.cursorCounter > 0;
  s.userInputOn = s.inputCounter > 0;
  updateCursorVariables();
}

// --- resources ----------------------------------------------------------------

void opResourceCommand() {
  const int sub = fetchByte();
  // 119 takes two operands and 116 none, so both are dealt with before the common pop below.
  if (sub == 119) {
    const int room = stackPop();
    LoadFlobject(stackPop(), room);
    return;
  }
  if (sub == 116) {
    showWarning("clear-heap not necessary.");
    return;
  }
  const int number = stackPop();
  static const int kTypes[4] = {kResScript, kResSound, kResCostume, kResRoom};
  // Load, discard, lock and unlock each have four numbers in the type order of kTypes. For
  // example, 110 - 108 = 2 locks a costume.
  if (sub >= 100 && sub <= 103) {
    const int type = kTypes[sub - 100];
    // A room alias is resolved before loading: 130 loads the room in entry 2 of the map.
    ensureLoaded(type, type == kResRoom && number > 127 ? vraskState().data.roomMap[number & 0x7F] : number);
  } else if (sub >= 104 && sub <= 107) {
    nukeResource(kTypes[sub - 104], number);
  } else if (sub >= 108 && sub <= 111) {
    lockResource(kTypes[sub - 108], number, true);
  } else if (sub >= 112 && sub <= 115) {
    lockResource(kTypes[sub - 112], number, false);
  } else if (sub == 117) {
    loadCharset(number);
  } else if (sub == 118) {
    nukeResource(kResCharset, number);
  }
}

// --- room -------------------------------------------------------------------

void opRoomCommand() {
  const int sub = fetchByte();
  switch (sub) {
    case 172: {
      const int maximum = stackPop();
      const int minimum = stackPop();
      // Keeps the camera limits 160 pixels away from either edge of the room. In a room 640 wide,
      // a minimum of 100 becomes 160 and a maximum of 600 becomes 480.
      const int limit = roomWidthPixels() - 160;
      auto clampLimit = [limit](int v) { return v < 160 ? 160 : (v > limit ? limit : v); };
      writeVariable(17, clampLimit(minimum));
      writeVariable(18, clampLimit(maximum));
      break;
    }
    case 174: {
      const int height = stackPop();
      setMainScreen(stackPop(), height);
      break;
    }
    case 175: {
      const int entry = stackPop();
      const int b = stackPop();
      const int g = stackPop();
      const int r = stackPop();
      // Scripts give colours from 0 to 255 and the palette takes 6 bits per component, so 255
      // becomes 63.
      setPaletteEntry(entry, r >> 2, g >> 2, b >> 2);
      break;
    }
    case 176: setShake(true); break;
    case 177: setShake(false); break;
    case 179: {
      const int end = stackPop();
      const int start = stackPop();
      paletteIntensity(stackPop(), start, end);
      break;
    }
    case 180: {
      const int b = stackPop();
      const int a = stackPop();
      // The order matters: word 180 holds a only while word 181 is written, and is then put back
      // to 0.
      setEngineWord(180, a);
      setEngineWord(181, b);
      setEngineWord(180, 0);
      break;
    }
    case 181: {
      const int effect = stackPop();
      // A non-zero effect is only noted for the next transition; 0 runs the stored one now.
      if (effect != 0) setNextTransition(effect); else runStoredTransition();
      break;
    }
    case 182:
    case 183: {
      const int end = stackPop();
      const int start = stackPop();
      const int b = stackPop();
      const int g = stackPop();
      const int r = stackPop();
      if (sub == 182) paletteRgbIntensity(r, g, b, start, end); else shadowPalette(r, g, b, start, end);
      break;
    }
    case 184: fatalError("save string not implemented");
    case 185: fatalError("load string not implemented");
    case 186: {
      const int d = stackPop();
      const int c = stackPop();
      const int b = stackPop();
      paletteManipulate(stackPop(), b, c, d);
      break;
    }
    case 187: {
      const int delay = stackPop();
      const int cycle = stackPop();
      // A longer delay gives a smaller step: 1 gives 215, 10 gives 21, and anything above 215
      // gives 0. A delay of 0 is caught first, as it would divide by zero.
      setCycleDelay(cycle, delay == 0 ? 0 : 16384 / (delay * 76));
      break;
    }
    case 213: selectRoomPalette(stackPop()); break;
    default: break;
  }
}

// --- actor ------------------------------------------------------------------

void opActorCommand() {
  ScriptState& s = st();
  const int sub = fetchByte();
  // Selects the actor for the sub-commands that follow. The choice is part of the script state, so
  // it lasts beyond this opcode and is shared by all scripts.
  if (sub == 197) {
    const int actor = stackPop();
    checkActor(actor);
    s.currentActor = actor;
    return;
  }
  checkActor(s.currentActor);
  const int actor = s.currentActor;
  ActorRecord& a = actorRecord(actor);
  switch (sub) {
    case 76: setActorCostume(actor, stackPop()); break;
    case 77: {
      const int y = stackPop();
      setActorWalkSpeed(actor, stackPop(), y);
      break;
    }
    case 78: {
      int16_t list[8];
      const int count = stackPopList(list, 8);
      for (int i = 0; i < count; ++i) a.sounds[i] = static_cast<uint8_t>(list[i]);
      break;
    }
    case 79: a.walkFrame = stackPop(); break;
    // The stop frame was pushed last. The two pops stand in separate statements, which fixes their
    // order.
    case 80: a.talkStopFrame = stackPop(); a.talkStartFrame = stackPop(); break;
    case 81: a.standFrame = stackPop(); break;
    // The three operands have no effect but must still leave the stack.
    case 82: stackPop(); stackPop(); stackPop(); break;
    case 83: resetActor(actor, 0); break;
    case 84: a.elevation = stackPop(); a.needRedraw = true; break;
    case 85:
      // Puts back the standard frame numbers, 1 for init up to 5 for the end of talking.
      a.talkStopFrame = 5;
      a.talkStartFrame = 4;
      a.standFrame = 3;
      a.walkFrame = 2;
      a.initFrame = 1;
      break;
    case 86: {
      const int colour = stackPop();
      const int entry = stackPop();
      if (entry < 0 || entry > 31) fatalError("Illegal palet slot %d", entry);
      a.actorPalette[entry] = static_cast<uint8_t>(colour);
      break;
    }
    case 87: a.talkColor = stackPop(); break;
    case 88: {
      const std::vector<uint8_t> text = fetchInlineText();
      setActorName(actor, text.data(), static_cast<uint32_t>(text.size()));
      break;
    }
    case 89: a.initFrame = stackPop(); break;
    case 91: a.width = stackPop(); break;
    // One operand sets both axes, so an actor scaled this way keeps its proportions.
    case 92: a.scaleX = a.scaleY = stackPop(); a.needRedraw = true; break;
    case 93: a.forcedZPlane = 0; break;
    case 94: a.forcedZPlane = stackPop(); break;
    case 95:
    case 96:
      a.ignoreBoxes = sub == 95;
      a.forcedZPlane = 0;
      // The actor is placed again at its own position so that the changed box rule applies at
      // once. In another room only the flag and the plane are changed.
      if (a.room == vraskState().currentRoom) PutActor(actor, a.x, a.y, a.room);
      break;
    // The counter starts over, so nothing counted at the old speed carries into the new one.
    case 97: a.animSpeed = stackPop(); a.animCounter = 0; break;
    case 98: a.shadowMode = stackPop(); a.needRedraw = true; break;
    case 99: a.talkY = stackPop(); a.talkX = stackPop(); break;
    case 215: a.ignoreTurns = true; break;
    case 216: a.ignoreTurns = false; break;
    case 217: resetActor(actor, 2); break;
    default: break;
  }
}

// --- verb -------------------------------------------------------------------

void opVerbCommand() {
  ScriptState& s = st();
  const int sub = fetchByte();
  if (sub == 196) {
    const int id = stackPop();
    const int found = findVerbSlot(id, 0);
    // An id that already has a slot keeps it, so selecting a verb twice does not make a second
    // one. The slot is remembered for the sub-commands that follow.
    const int slot = found != 0 ? found : newVerbSlot(id);
    checkRange(slot, 0, verbSlotCount() - 1, "Illegal new verb slot %d");
    setVerbSlotId(slot, id);
    s.currentVerbId = id;
    s.currentVerbSlot = slot;
    return;
  }
  const int slot = s.currentVerbSlot;
  switch (sub) {
    case 124: setVerbImage(slot, stackPop(), vraskState().currentRoom); break;
    case 125: {
      const std::vector<uint8_t> text = fetchInlineText();
      setVerbLabel(slot, text.data(), static_cast<uint32_t>(text.size()));
      setVerbProperty(slot, sub, 0, 0);
      break;
    }
    case 126:
    case 127:
    case 133:
    case 135:
    // The sub-command number itself tells setVerbProperty what to change, so the numbers must
    // agree on both sides.
    case 140: setVerbProperty(slot, sub, stackPop(), 0); break;
    case 128: {
      const int y = stackPop();
      setVerbProperty(slot, sub, stackPop(), y);
      break;
    }
    case 129:
      // Switching on posts a change only if setVerbOn returns false; switching off posts one
      // without a test.
      if (!setVerbOn(slot, true)) postInventoryOrVerbsChanged();
      break;
    case 130:
      setVerbOn(slot, false);
      postInventoryOrVerbsChanged();
      break;
    case 131: killVerb(slot); break;
    case 132:
      // Makes a new slot for the current id without looking for an existing one, unlike 196.
      s.currentVerbSlot = newVerbSlot(s.currentVerbId);
      postInventoryOrVerbsChanged();
      break;
    case 134:
    case 136: setVerbProperty(slot, sub, 0, 0); break;
    case 137: {
      const int array = stackPop();
      // Zero-filled and one byte longer than the longest label, so the text is closed even at 200
      // characters. An array number of 0 or past the limit gives an empty label of length 1.
      uint8_t label[201] = {};
      uint32_t length = 0;
      if (array != 0 && array < vraskState().data.maxs[format::kMaxsArrays]) {
        const uint8_t* bytes = getGlob(kResArray, array);
        const uint32_t size = getGlobSize(kResArray, array);
        // The characters start 12 bytes into the array block. Copying ends at a zero byte, at 200
        // characters or at the end of the block, whichever comes first, so an unclosed array is
        // not overrun.
        while (bytes && length < 200 && 12 + length < size && bytes[12 + length] != 0) {
          label[length] = bytes[12 + length];
          ++length;
        }
      }
      setVerbLabel(slot, label, length + 1);
      break;
    }
    case 139: {
      const int room = stackPop();
      setVerbImage(slot, stackPop(), room);
      break;
    }
    case 255:
      drawVerb(slot, 0);
      setHighlightedVerb(0);
      break;
    default: break;
  }
}

// --- print and talk ---------------------------------------------------------

void opPrintSlot0() { printCommand(0, 0); }
void opPrintSlot1() { printCommand(1, 0); }
void opPrintSlot2() { printCommand(2, 0); }
void opPrintSlot3() { printCommand(3, 0); }
// Both actor forms share slot 0 with the plain form and differ in where sub-command 254 takes the
// actor from.
void opPrintActor() { printCommand(0, 1); }
void opPrintEgo() { printCommand(0, 2); }

void opTalkActor() { talk(stackPop()); }
void opTalkEgo() { talk(readVariable(1) & 0xFF); }

// --- wait -------------------------------------------------------------------

void opWaitCommand() {
  const int sub = fetchByte();
  switch (sub) {
    case 168: {
      const int actor = stackPop();
      checkActor(actor);
      const int offset = fetchWord();
      if (actorRecord(actor).moving != 0) {
        // The actor number has been popped, so repeating the opcode alone would find it gone. The
        // script supplies an offset instead, which can lead back to the code that pushes it again.
        // The offset is fetched even when the actor stands still, to get past it.
        jumpRelative(offset);
        yieldScript();
      }
      break;
    }
    case 169:
      // Nothing has been popped here, so the opcode can simply be repeated until variable 3 is 0.
      if (readVariable(3) != 0) waitOnOpcode();
      break;
    case 170:
      if (!cameraAtDestination()) waitOnOpcode();
      break;
    case 171: {
      const int sentenceScript = readVariable(33);
      // With a sentence in the queue the wait depends only on whether it is frozen. With an empty
      // queue the script waits while the sentence script named in variable 33 still runs; 0 there
      // means there is none.
      if (sentenceQueued() ? sentenceQueuedAndNotFrozen() : (sentenceScript != 0 && isScriptRunning(sentenceScript))) {
        waitOnOpcode();
      }
      break;
    }
    default: break;
  }
}

// --- arrays -----------------------------------------------------------------

void opArrayCommand() {
  const int sub = fetchByte();
  // The variable number follows the sub-command in the code for the whole family, so it is read
  // before the switch.
  const int variable = static_cast<uint16_t>(fetchWord());
  switch (sub) {
    case 205:
      stackPop();
      defineInlineStringArray(variable);
      break;
    case 206:
    case 207: fatalError("array copy and cat not working yet");
    case 208: {
      const int base = stackPop();
      int16_t values[128];
      const int count = stackPopList(values, 128);
      // An array that does not exist yet is created just large enough: base 3 with 4 values gives
      // size 7, and indexes 3 to 6 are written. An existing one keeps its size.
      if (!variableNamesArray(variable)) defineVariableArray(variable, 5, 0, base + count);
      for (int k = 0; k < count; ++k) writeArray(variable, 0, base + k, values[k]);
      break;
    }
    case 212: {
      const int base = stackPop();
      int16_t values[128];
      const int count = stackPopList(values, 128);
      const int row = stackPop();
      // Unlike in 208, the array is not created on demand, because one row does not tell how many
      // rows are wanted.
      if (!variableNamesArray(variable)) fatalError("Must DIM a two dimentional array before assigning");
      for (int k = 0; k < count; ++k) writeArray(variable, row, base + k, values[k]);
      break;
    }
    default: break;
  }
}

void opDimArray() {
  const int sub = fetchByte();
  dimension(sub, static_cast<uint16_t>(fetchWord()), false);
}

void opDim2Array() {
  // Fetched in a statement of its own, because C++ does not fix the order in which the arguments
  // of a call are evaluated, and this byte comes first in the code.
  const int sub = fetchByte();
  dimension(sub, static_cast<uint16_t>(fetchWord()), true);
}

// --- verb parking -----------------------------------------------------------

void opSaveRestoreVerbs() {
  const int saveId = stackPop();
  const int last = stackPop();
  const int first = stackPop();
  const int sub = fetchByte();
  switch (sub) {
    case 141: saveVerbs(first, last, saveId); setHighlightedVerb(0); break;
    case 142: restoreVerbs(first, last, saveId); setHighlightedVerb(0); break;
    case 143: deleteVerbs(first, last, saveId); break;
    default: break;
  }
}

// --- system -----------------------------------------------------------------

void opSystemCommand() {
  const int sub = fetchByte();
  if (sub == 158) restartGame();
  if (sub == 160) {
    vraskState().quit = true;
    quitEngine();
  }
}

// --- kernel -----------------------------------------------------------------

void opKernelQuery() {
  int16_t k[30];
  const int count = stackPopList(k, 30);
  if (count >= 3 && k[0] == 113) stackPush(mainScreenPixel(k[1], k[2]));
}

void opKernelCommand() {
  int16_t k[30];
  const int count = stackPopList(k, 30);
  // The first value names the command, so an empty list has nothing to run.
  if (count == 0) return;
  switch (k[0]) {
    case 1: shadowPalette(k[1], k[2], k[3], k[4], k[5]); break;
    case 4: setCursorFromScreen(k[1], k[2], k[3], k[4]); break;
    case 5: runTransition(k[1]); break;
    case 6:
      // The actors are drawn first so that the transition shows them in the new picture.
      markAllActorsForRedraw();
      drawActors();
      runTransition(k[1]);
      break;
    case 7: clearPaletteManipulation(); break;
    case 8: ClassicShell().OpenZindleMenuFromGame(); break;
    case 9:
      for (int i = 0; i < kScriptSlotCount; ++i) {
        // The running slot is spared because it is still carrying out this opcode. The others are
        // freed directly, and their cutscene count is cleared so that it does not pass to the next
        // script in the slot.
        if (i == st().currentSlot) continue;
        st().slots[i].status = kSlotFree;
        st().slots[i].cutsceneCount = 0;
      }
      break;
    case 122: soundDriverCommand(k + 1, 12); break;
    case 123: copyPaletteEntry(k[1], k[2]); break;
    case 124: setEngineWord(124, k[1]); break;
    default: break;
  }
}

}  // namespace vrask
