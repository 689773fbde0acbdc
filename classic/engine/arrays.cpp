#include "classic/engine/arrays.h"

#include "classic/engine/classic_data_format.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr int kBitVariableFlag = 0x8000;
constexpr int kLocalVariableFlag = 0x4000;

void checkGlobalVariable(int variable) {
  const int maximum = vraskState().data.maxs[format::kMaxsVariables] - 1;
  if (!vraskState().tables.variables || variable < 0 || variable > maximum) {
    fatalError("Variable %d out of range(w) (min %d, max %d)", variable, 0, maximum);
  }
}

}  // namespace

int16_t readGlobalVariable(int variable) {
  checkGlobalVariable(variable);
  return static_cast<int16_t>(qon::LoadLE16(vraskState().tables.variables + 2 * variable));
}

void writeGlobalVariable(int variable, int16_t value) {
  checkGlobalVariable(variable);
  qon::StoreLE16(vraskState().tables.variables + 2 * variable, static_cast<uint16_t>(value));
}

int findFreeArray() {
  const int count = vraskState().data.maxs[format::kMaxsArrays];
  for (int number = 1; number < count; ++number) {
    if (!isGlobLoaded(kResArray, number)) return number;
  }
  fatalError("Out of array ptrs %d (proj.ifo num-of-str)", count);
}

void defineArray(int variable, int kind, int a, int b) {
  if (kind != kArrayKindByte && kind != kArrayKindWord) kind = kArrayKindWord;
  if (variable & kBitVariableFlag) fatalError("Can't define bit variable as array pointer");
  if (variable & kLocalVariableFlag) fatalError("Local variable %d out of range(w) (min %d, max %d)", variable, 0, 16);
  const int current = readGlobalVariable(variable);
  if (current != 0) {
    freeGlob(kResArray, current);
    if (current > 0 && current < vraskState().data.maxs[format::kMaxsArrays]) vraskState().tables.arrayOwners[current] = 0;
  }
  writeGlobalVariable(variable, 0);
  const int number = findFreeArray();
  writeGlobalVariable(variable, static_cast<int16_t>(number));
  const int bits = kind == kArrayKindByte ? 8 : 16;
  const int64_t bytes = 12 + static_cast<int64_t>(bits) * (a + 1) * (b + 1) / 8;
  uint8_t* array = allocGlob(kResArray, number, bytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bytes));
  qon::StoreLE32(array, static_cast<uint32_t>(kind));
  qon::StoreLE32(array + 4, static_cast<uint32_t>(b + 1));
  qon::StoreLE32(array + 8, static_cast<uint32_t>(a + 1));
}

}  // namespace vrask
