/*
 * Keeps script arrays as resource blocks whose numbers are stored in script variables. A block
 * begins with 12 bytes, the kind, the row length and the row count as little-endian words, and the
 * elements follow row by row. defineVariableArray() builds the block, element() turns variable,
 * row and column into an address for readArray() and writeArray(), and undefineArray() frees the
 * block and clears the variable. peekArrayElement() repeats the address arithmetic on the resource
 * table itself, so it never reaches getGlob() or fatalError().
 */
#include "classic/engine/script_arrays.h"

#include "classic/engine/arrays.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

int arrayCount() { return vraskState().data.maxs[format::kMaxsArrays]; }

// Ignores numbers outside 1 to arrayCount() - 1, so undefineArray() can pass on whatever the
// variable held.
void setOwner(int number, uint8_t owner) {
  uint8_t* owners = vraskState().tables.arrayOwners;
  if (owners && number > 0 && number < arrayCount()) owners[number] = owner;
}

// The array's bytes (header included) and its element address for (row, column).
uint8_t* element(int variable, int row, int column, int* kind, bool writing) {
  const int number = readVariable(variable);
  uint8_t* array = number > 0 && number < arrayCount() ? getGlob(kResArray, number) : nullptr;
  if (!array) {
    if (writing) fatalError("Array variable %d names no array", variable);
    return nullptr;
  }
  *kind = static_cast<int>(qon::LoadLE32(array));
  const int64_t rowLength = qon::LoadLE32(array + 4);
  const int64_t rows = qon::LoadLE32(array + 8);
  // With a row length of 4, row 2 and column 1 give index 9, which in a word array lies at byte 12
  // + 18 = 30. Only the final index is bounded, so row 0, column 5 is the same element as row 1,
  // column 1.
  const int64_t index = row == 0 ? column : column + rowLength * row;
  const int64_t width = *kind == kArrayKindByte ? 1 : 2;
  // The array's own elements end before its block does (blocks are rounded
  // up to 8 bytes): the bound is whichever comes first.
  const int64_t size = getGlobSize(kResArray, number);
  if (index < 0 || index >= rowLength * rows || 12 + (index + 1) * width > size) {
    fatalError("Array %d index %d out of range", number, static_cast<int>(index));
  }
  return array + 12 + index * width;
}

}  // namespace

void defineVariableArray(int variable, int kind, int a, int b) {
  if (kind != kArrayKindByte && kind != kArrayKindWord) kind = kArrayKindWord;
  if (variable & kBitVariableFlag) fatalError("Can't define bit variable as array pointer");
  // Frees the array the variable names so far; once the variable is overwritten below, nothing
  // here would lead to that block.
  undefineArray(variable);
  const int number = findFreeArray();
  // Only an array named by a local variable gets an owner: the number in the current slot, or 0
  // when no slot is current.
  if (variable & kLocalVariableFlag) {
    const ScriptState& s = scriptState();
    const int script = s.currentSlot == kNoSlot ? 0 : s.slots[s.currentSlot].number;
    setOwner(number, static_cast<uint8_t>(script));
  }
  writeVariable(variable, number);
  const int bits = kind == kArrayKindByte ? 8 : 16;
  // For words with a = 1 and b = 3 this is 12 + 16 * 2 * 4 / 8 = 28 bytes.
  const int64_t bytes = 12 + static_cast<int64_t>(bits) * (a + 1) * (b + 1) / 8;
  if (a < 0 || b < 0 || bytes > 0x7FFFFFFF) fatalError("Array size %d x %d out of range", a, b);
  uint8_t* array = allocGlob(kResArray, number, static_cast<int32_t>(bytes));
  if (!array) fatalError("Out of memory for array of %d bytes", static_cast<int>(bytes));
  // Clears the header too, so the three header words must be stored after this loop.
  for (int64_t i = 0; i < bytes; ++i) array[i] = 0;
  qon::StoreLE32(array, static_cast<uint32_t>(kind));
  qon::StoreLE32(array + 4, static_cast<uint32_t>(b + 1));
  qon::StoreLE32(array + 8, static_cast<uint32_t>(a + 1));
}

// A variable holding 0 names no array. A number outside the table frees nothing, but the variable
// is still set to 0.
void undefineArray(int variable) {
  const int number = readVariable(variable);
  if (number == 0) return;
  if (number > 0 && number < arrayCount()) freeGlob(kResArray, number);
  setOwner(number, 0);
  writeVariable(variable, 0);
}

int peekArrayElement(int variable, int row, int column) {
  const int number = readVariable(variable);
  if (number <= 0 || number >= arrayCount()) return 0;
  const ResourceTypeTable& table = vraskState().resources.types[kResArray];
  if (number >= static_cast<int>(table.address.size()) || !table.address[number]) return 0;
  // The table holds the block's address; the resource's own bytes start 8 further on.
  const uint8_t* array = table.address[number] + 8;
  const uint32_t size = getGlobSize(kResArray, number);
  if (size < 12) return 0;
  const int kind = static_cast<int>(qon::LoadLE32(array));
  const int64_t rowLength = qon::LoadLE32(array + 4);
  const int64_t index = row == 0 ? column : column + rowLength * row;
  const int64_t width = kind == kArrayKindByte ? 1 : 2;
  if (index < 0 || 12 + (index + 1) * width > size) return 0;
  const uint8_t* at = array + 12 + index * width;
  return width == 1 ? *at : static_cast<int16_t>(qon::LoadLE16(at));
}

bool variableNamesArray(int variable) {
  const int number = readVariable(variable);
  return number > 0 && number < arrayCount() && isGlobLoaded(kResArray, number);
}

int readArray(int variable, int row, int column) {
  int kind = 0;
  const uint8_t* at = element(variable, row, column, &kind, false);
  if (!at) return 0;
  // Bytes read as unsigned and words as signed: 0xFF in a byte array gives 255, 0xFFFF in a word
  // array gives -1.
  return kind == kArrayKindByte ? *at : static_cast<int16_t>(qon::LoadLE16(at));
}

void writeArray(int variable, int row, int column, int value) {
  int kind = 0;
  // No null test is needed: with writing set, a variable that names no array ends in fatalError().
  uint8_t* at = element(variable, row, column, &kind, true);
  if (kind == kArrayKindByte) {
    *at = static_cast<uint8_t>(value);
  } else {
    qon::StoreLE16(at, static_cast<uint16_t>(value));
  }
}

void defineInlineStringArray(int variable) {
  const uint32_t length = engineTextLength(codeAddress(), codeBytesLeft());
  // The row is length + 2 bytes long: a text of 5 gets 7 elements, of which 6 are written and the
  // last stays 0. No pointer into the code is kept across this allocation, as it may move the
  // code's block.
  defineVariableArray(variable, kArrayKindByte, 0, static_cast<int>(length) + 1);
  for (uint32_t i = 0; i <= length; ++i) writeArray(variable, 0, static_cast<int>(i), fetchByte());
}

}  // namespace vrask
