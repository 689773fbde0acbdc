// Scripts and flow: ending, yielding, jumps, starting and stopping scripts,
// delays, the wait opcodes (which step back onto themselves and leave the slot,
// so they test again next frame), cut-scenes, the override and the restart.
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/host_interface.h"
#include "zindle/interface_control.h"
#include "zindle/opcode_handlers.h"
#include "zindle/room_view.h"
#include "zindle/rooms.h"
#include "zindle/scripts.h"
#include "zindle/sentences.h"
#include "zindle/text_lines.h"

namespace zindle {

namespace {

// Valid only while no operand has been read: ip is then one byte past the opcode.
uint32_t opcodePosition() { return zs().scripts.ip - 1; }

// A global script is stopped by its number through ZindleStopScript, while any other kind just has
// its slot marked free. Clearing current afterwards means that no slot counts as running.
void freeCurrentSlot() {
  ScriptState& sc = zs().scripts;
  ScriptSlot& slot = sc.slots[sc.current];
  if ((slot.kind & 0x3F) == kGlobalScript) {
    ZindleStopScript(slot.number);
  } else {
    slot.status = 0;
  }
  sc.current = kNoSlot;
}

// Stores a 24-bit delay, low byte first, and gives up the slot. The status has to be set before
// leaving.
void delayFor(uint8_t low, uint8_t middle, uint8_t high) {
  ScriptState& sc = zs().scripts;
  ScriptSlot& slot = sc.slots[sc.current];
  slot.delay[0] = low;
  slot.delay[1] = middle;
  slot.delay[2] = high;
  slot.status = 1;
  ZindleLeaveSlot();
}

}  // namespace

void opEnd() { freeCurrentSlot(); }

void opYield() { ZindleLeaveSlot(); }

void opJump() { ZindleJump(ZindleFetchJump()); }

void opStartScript() { ZindleStartScript(ZindleFetchByteOrVar(0x80)); }

void opChainScript() {
  // The operand belongs to the script that is about to end, so it is read before its slot is
  // freed.
  const uint16_t next = ZindleFetchByteOrVar(0x80);
  freeCurrentSlot();
  ZindleStartScript(next);
}

void opStopScript() { ZindleStopScriptOrSelf(ZindleFetchByteOrVar(0x80)); }

void opIsScriptRunning() {
  ZindleFetchResultVar();
  ZindleSetResult(ZindleIsScriptRunning(ZindleFetchByteOrVar(0x80)) ? 1 : 0);
}

void opDelay() {
  const uint8_t low = ZindleFetchByte();
  const uint8_t middle = ZindleFetchByte();
  const uint8_t high = ZindleFetchByte();
  delayFor(low, middle, high);
}

void opDelayByVariable() {
  // The complement with a high byte of 255 makes the 24-bit value -(v + 1): a variable of 10 gives
  // 0xFFFFF5. opDelay, in contrast, stores its three bytes as they come.
  const uint16_t steps = static_cast<uint16_t>(~ZindleFetchVar());
  delayFor(static_cast<uint8_t>(steps), static_cast<uint8_t>(steps >> 8), 255);
}

void opWaitForMessage() {
  // The script is held for as long as variable 3 is non-zero. No operand has been read, so
  // opcodePosition still points at this opcode.
  if (zs().scripts.vars[3] != 0) ZindleStepBackAndLeave(opcodePosition());
}

void opWaitForSentences() {
  if (ZindleSentencesPending()) ZindleStepBackAndLeave(opcodePosition());
}

void opBeginCutscene() { ZindleBeginCutscene(); }

void opEndCutscene() { ZindleEndCutscene(); }

// Remembers the slot and the place of the three bytes that follow, then skips them. In normal flow
// they are not run; the stored position leads back to them.
void opOverride() {
  ScriptState& sc = zs().scripts;
  sc.overrideSlot = sc.current;
  sc.overridePosition = static_cast<uint16_t>(sc.ip);
  sc.ip += 3;
}

// The order matters: the room and the text cells are cleared while the heap still exists, and the
// heap is released before ZindleInit builds the state anew. No slot may stay current, since the
// script that ran this opcode is gone with the heap.
void opRestart() {
  ZindleClearViewIfArmed();
  ZindleEnterRoom(0);
  ZindleClearTextCells();
  ZindleFreeAll();
  ZindleShutdown();
  ZindleHeapRelease();
  zs().scripts.current = kNoSlot;
  ZindleInit();
}

void opIllegal() {
  ZindleDebug("illegal opcode 0x%02X", zs().scripts.opcode);
  ZindleFatalError(kErrorIllegalOpcode);
}

void opNothing() {}

void opNotBuilt() {
  ZindleDebug("opcode 0x%02X is not built yet", zs().scripts.opcode);
  ZindleFatalError(kErrorIllegalOpcode);
}

}  // namespace zindle
