/*
 * Bounds-checked access to the 16-bit little-endian global variable table, plus the search for an
 * unused array number; reads and writes share one check, and running out of range or out of
 * numbers ends in fatalError.
 */
#include "classic/engine/arrays.h"

#include "classic/engine/classic_data_format.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

void checkGlobalVariable(int variable) {
  const int maximum = vraskState().data.maxs[format::kMaxsVariables] - 1;
  // The null test covers calls made before the table exists.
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
  // Number 0 is never handed out: a count of 5 offers 1 to 4.
  for (int number = 1; number < count; ++number) {
    if (!isGlobLoaded(kResArray, number)) return number;
  }
  fatalError("Out of array ptrs %d (proj.ifo num-of-str)", count);
}

}  // namespace vrask
