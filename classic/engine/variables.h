#pragma once
// Script variables by their 16-bit number: 0x0000-0x0FFF global variables,
// bit 0x8000 bit variables, bit 0x4000 locals of the current slot. Every other
// number reads as -1 and ignores writes. Out-of-range numbers are fatal.

#include <cstdint>

namespace vrask {

inline constexpr int kBitVariableFlag = 0x8000;
inline constexpr int kLocalVariableFlag = 0x4000;

int readVariable(int number);                  // sign-extended 16-bit; bit variables 0 or 1
void writeVariable(int number, int value);     // low 16 bits; a bit variable is set for any non-zero value
// Fatal "<text> (min %d, max %d)" unless minimum <= value <= maximum.
void checkRange(int value, int minimum, int maximum, const char* text);

}  // namespace vrask
