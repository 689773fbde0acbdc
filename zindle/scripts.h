#pragma once
// Script slots, variables and dispatch: the 20 slots and where their code
// lives, the operand readers every opcode shares, bit variables, delays,
// freezing, the nested-call stack, starting and stopping scripts and object
// verb code, and the two dispatch loops.
//
// The instruction pointer is an offset from the current slot's code base, a
// heap offset resolved from the resource tables. Anything that can load may
// move the heap: ZindleReloadPc resolves the base again. As a safety net the
// heap's compaction also empties the cached code limit, so the next fetch
// resolves the base before it reads.

#include <cstdint>

#include "zindle/zindle_state.h"

namespace zindle {

using OpcodeHandler = void (*)();
extern const OpcodeHandler kOpcodeTable[256];

// --- Operand readers (the opcode bits 0x80, 0x40, 0x20 make the first, second
// and third value operand a variable reference) ---
[[noreturn]] void ZindleCodeOverrun();
void ZindleRefreshCode();  // after the heap moved: resolve the base, or report an overrun

inline uint8_t ZindleFetchByte() {
  ZindleState& s = zs();
  ScriptState& sc = s.scripts;
  if (sc.ip >= sc.codeLimit) ZindleRefreshCode();
  return s.heap.memory[sc.codeBase + sc.ip++];
}

// A reference to variable 14, 15 or 16 reads the variable whose number it holds
// (its low byte: there are 256 variables).
inline uint16_t ZindleReadVarRef(uint8_t n) {
  const uint16_t* v = zs().scripts.vars;
  if (n >= 14 && n <= 16) n = static_cast<uint8_t>(v[n]);
  return v[n];
}

inline uint16_t ZindleFetchByteOrVar(uint8_t mask) {
  const uint8_t b = ZindleFetchByte();
  return (zs().scripts.opcode & mask) ? ZindleReadVarRef(b) : b;
}

inline uint16_t ZindleFetchWordOrVar(uint8_t mask) {
  if (zs().scripts.opcode & mask) return ZindleReadVarRef(ZindleFetchByte());
  const uint8_t lo = ZindleFetchByte();
  return static_cast<uint16_t>(lo | (ZindleFetchByte() << 8));
}

inline uint16_t ZindleFetchVar() { return ZindleReadVarRef(ZindleFetchByte()); }
inline void ZindleFetchResultVar() { zs().scripts.resultVar = ZindleFetchByte(); }
// The result variable is the one whose number variable b holds (its low byte).
inline void ZindleFetchIndirectResultVar() {
  ZindleState& s = zs();
  s.scripts.resultVar = static_cast<uint8_t>(s.scripts.vars[ZindleFetchByte()]);
}
inline void ZindleSetResult(uint16_t value) {
  ZindleState& s = zs();
  s.scripts.vars[s.scripts.resultVar] = value;
}
inline int16_t ZindleFetchJump() {
  const uint8_t lo = ZindleFetchByte();
  return static_cast<int16_t>(lo | (ZindleFetchByte() << 8));
}
inline void ZindleJump(int16_t offset) {
  ScriptState& sc = zs().scripts;
  sc.ip = static_cast<uint16_t>(sc.ip + offset);
}

// A word operand (mask 0x80) naming an object: it becomes the current object;
// its flag byte is returned.
uint8_t ZindleFetchObjectFlags();
uint8_t ZindleObjectFlags(int object);              // 0 for numbers past the table
void ZindleWriteCurrentObjectFlags(uint8_t flags);  // also sets objects 182 and 193 to 0x8F

// Bit variable n is bit n mod 16 of variable n / 16. Numbers past the 256
// variables (from 4096) read 0 and are not written.
bool ZindleGetBitVar(uint16_t n);
void ZindleSetBitVar(uint16_t n, bool on);

// --- Slots ---
void ZindleSavePc();
bool ZindleResolveBase();   // false when the code is gone: the slot was freed and none is current
void ZindleReloadPc();
void ZindleLeaveSlot();     // saves the position and leaves the slot until it runs again
void ZindleStepBackAndLeave(uint32_t opcodeAt);  // the wait opcodes: test again next frame

void ZindleStartScript(int n);
void ZindleStopScript(int n);
void ZindleStopScriptOrSelf(int n);
bool ZindleIsScriptRunning(int n);
void ZindleRunSlotNested(int slot);
void ZindleRunAllSlots();
int ZindleFindFreeSlot();
void ZindleAdvanceDelays();
void ZindleFreezeOthers();
void ZindleUnfreezeAll();
void ZindleDispatch();
void ZindleRunRoomScript(uint16_t offset, uint8_t number);  // exit (253) or entry (254) code, at once
// Starts object verb code for verb v (250, 253, 254 have their own rules).
void ZindleStartObjectCode(int verb, int objectA, int objectB);
// Offset in the object's record of its first verb entry for v or 255; 0 when none.
uint16_t ZindleFindVerbEntry(int verb, int object);

void ZindleResetScripts();  // part of the interpreter reset

}  // namespace zindle
