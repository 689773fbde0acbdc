/*
 * Reads and writes script variables, using the number's range or flag bits to choose between a
 * table of 16-bit little-endian words, packed bits and per-slot locals. Both entry points cut the
 * number to 16 bits and test the word range first, then the bit flag, then the local flag, so a
 * number with both flags set is a bit variable. Limits are looked up on each access, and a number
 * outside them ends in fatalError through checkRange.
 */
#include "classic/engine/variables.h"

#include <cstdio>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

int maxs(int field) { return vraskState().data.maxs[field]; }

// Returns a reference so that one lookup serves both reading and writing. The index is not checked
// here; callers run checkRange first.
int16_t& local(int index) {
  ScriptState& s = scriptState();
  // Without a current slot the locals of slot 0 stand in, as a slot number 0xFF
  // would otherwise index past the table.
  const int slot = s.currentSlot == kNoSlot ? 0 : s.currentSlot;
  return s.locals[slot][index];
}

uint8_t* variableTable() {
  uint8_t* table = vraskState().tables.variables;
  if (!table) fatalError("Variable table not allocated");
  return table;
}

}  // namespace

void checkRange(int value, int minimum, int maximum, const char* text) {
  if (value >= minimum && value <= maximum) return;
  char format[128];
  // The doubled percent signs survive this pass as %d, and text goes in through %s, so its own %d
  // survives too. The text must therefore hold one %d, for the value: number 20 with 16 variables
  // gives "Variable 20 out of range(w) (min 0, max 15)".
  std::snprintf(format, sizeof(format), "%s (min %%d, max %%d)", text);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  fatalError(format, value, minimum, maximum);
#pragma GCC diagnostic pop
}

int readVariable(int number) {
  number &= 0xFFFF;
  if (number <= 0x0FFF) [[likely]] {
    const VraskState& v = vraskState();
    if (number >= v.data.maxs[format::kMaxsVariables]) [[unlikely]] {
      checkRange(number, 0, maxs(format::kMaxsVariables) - 1, "Variable %d out of range(w)");
    }
    const uint8_t* table = v.tables.variables;
    if (!table) [[unlikely]] table = variableTable();
    // The cast sign-extends: a stored 0xFFFF reads as -1.
    return static_cast<int16_t>(qon::LoadLE16(table + 2 * number));
  }
  if (number & kBitVariableFlag) {
    const int byte = (number >> 3) & 0x1FF;
    checkRange(byte * 8, 0, maxs(format::kMaxsBitVariables) - 1, "Bit variable %d out of range(r)");
    const uint8_t* bits = vraskState().tables.bitVariables;
    if (!bits) return 0;
    // The low three bits of the number pick the bit, lowest first: 0x800B is bit 3 of byte 1.
    return (bits[byte] >> (number & 7)) & 1;
  }
  if (number & kLocalVariableFlag) {
    const int index = number & 0xFFF;
    checkRange(index, 0, kLocalCount - 1, "Local variable %d out of range(w)");
    return local(index);
  }
  return -1;
}

void writeVariable(int number, int value) {
  number &= 0xFFFF;
  if (number <= 0x0FFF) [[likely]] {
    const VraskState& v = vraskState();
    if (number >= v.data.maxs[format::kMaxsVariables]) [[unlikely]] {
      checkRange(number, 0, maxs(format::kMaxsVariables) - 1, "Variable %d out of range(w)");
    }
    uint8_t* table = v.tables.variables;
    if (!table) [[unlikely]] table = variableTable();
    // Only the low 16 bits are kept, so 40000 reads back as -25536.
    qon::StoreLE16(table + 2 * number, static_cast<uint16_t>(value));
    return;
  }
  if (number & kBitVariableFlag) {
    const int byte = (number >> 3) & 0xFFF;
    checkRange(byte, 0, maxs(format::kMaxsBitVariables) / 8 - 1, "Bit variable %d out of range(w)");
    uint8_t* bits = vraskState().tables.bitVariables;
    if (!bits) return;
    const uint8_t mask = static_cast<uint8_t>(1u << (number & 7));
    if (value) bits[byte] |= mask; else bits[byte] &= static_cast<uint8_t>(~mask);
    return;
  }
  if (number & kLocalVariableFlag) {
    const int index = number & 0xFFF;
    checkRange(index, 0, kLocalCount - 1, "Local variable %d out of range(w)");
    local(index) = static_cast<int16_t>(value);
  }
}

}  // namespace vrask
