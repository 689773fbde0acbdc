#pragma once
// The interpreter's fetch loop and evaluation stack. Code is addressed as a
// position inside the current script's block; the block may move whenever
// memory is allocated (the engine heap compacts), so every fetch checks the
// resource table and re-bases first. A fetch past the end of the block is a
// fatal error, never a read outside it.

#include <cstdint>

namespace vrask {

using OpcodeHandler = void (*)();
extern const OpcodeHandler VraskOpcodeTable[256];

void runScriptSlice();                 // runs the current slot until a handler yields (current slot 0xFF)
void refreshScriptBase();              // finds the current slot's code block from its where field
void loadSlotCode(int slot);           // makes slot's code current: block found, position = the slot's offset
uint8_t fetchByte();
int16_t fetchWord();                   // little-endian
uint32_t codePosition();               // position of the next code byte inside the block
void setCodePosition(uint32_t position);
void jumpRelative(int offset);         // from the byte after the offset word
const uint8_t* codeAddress();          // address of the next code byte (valid until the next allocation)
uint32_t codeBytesLeft();              // bytes from the next code byte to the block's end
void saveScriptPosition();             // the current slot's offset = the code position
void yieldScript();                    // saves the position and ends the slot's turn (current slot 0xFF)

void stackPush(int value);             // fatal "Internal stack overflow" when the index reaches 50
int stackPop();                        // sign-extended; fatal "Internal stack underflow"
int stackPopList(int16_t* buffer, int maximum);  // count on top; values keep push order; fatal above maximum

}  // namespace vrask
