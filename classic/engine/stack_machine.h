#pragma once
// The interpreter's fetch loop and evaluation stack. Code is addressed as a
// position inside the current script's block; the block may move whenever
// memory is allocated (the engine heap compacts). The code's address is a
// cache: each fetch compares the heap's move count with the one the address
// was taken at, and re-checks the resource table only when blocks have moved
// since. A fetch past the end of the block is a fatal error, never a read
// outside it.
//
// The fetches and the stack operations are inline: handlers call them for
// every operand, and they stay a few loads and compares.

#include <cstdint>

#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"

namespace vrask {

using OpcodeHandler = void (*)();
extern const OpcodeHandler VraskOpcodeTable[256];

void runScriptSlice();                 // runs the current slot until a handler yields (current slot 0xFF)
void refreshScriptBase();              // finds the current slot's code block from its where field
void loadSlotCode(int slot);           // makes slot's code current: block found, position = the slot's offset
inline uint8_t fetchByte();
inline int16_t fetchWord();            // little-endian
uint32_t codePosition();               // position of the next code byte inside the block
void setCodePosition(uint32_t position);
void jumpRelative(int offset);         // from the byte after the offset word
const uint8_t* codeAddress();          // address of the next code byte (valid until the next allocation)
uint32_t codeBytesLeft();              // bytes from the next code byte to the block's end
void saveScriptPosition();             // the current slot's offset = the code position
void yieldScript();                    // saves the position and ends the slot's turn (current slot 0xFF)

inline void stackPush(int value);      // fatal "Internal stack overflow" when the index reaches 50
inline int stackPop();                 // sign-extended; fatal "Internal stack underflow"
int stackPopList(int16_t* buffer, int maximum);  // count on top; values keep push order; fatal above maximum

namespace detail {
void followMovedCode();                          // re-bases when the code's block moved; notes the move count
[[noreturn]] void codeOverrun();                 // "Script %d ran past the end of its code"
[[noreturn]] void stackOverflow(int value);
[[noreturn]] void stackUnderflow();
}  // namespace detail

inline uint8_t fetchByte() {
  ScriptState& s = scriptState();
  if (s.codeHeapMoves != vraskState().heap.moves) [[unlikely]] detail::followMovedCode();
  if (s.codePosition >= s.codeLimit) [[unlikely]] detail::codeOverrun();
  return s.codeBase[s.codePosition++];
}

inline int16_t fetchWord() {
  const uint8_t low = fetchByte();
  const uint8_t high = fetchByte();
  return static_cast<int16_t>(low | (high << 8));
}

inline void stackPush(int value) {
  ScriptState& s = scriptState();
  const int32_t index = s.stackIndex;
  // The last free entry is never filled: a push that would fill it is the overflow.
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kStackSize - 1)) [[unlikely]] detail::stackOverflow(value);
  s.stack[index] = static_cast<int16_t>(value);
  s.stackIndex = index + 1;
}

inline int stackPop() {
  ScriptState& s = scriptState();
  const int32_t index = s.stackIndex - 1;
  if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kStackSize)) [[unlikely]] detail::stackUnderflow();
  s.stackIndex = index;
  return s.stack[index];
}

}  // namespace vrask
