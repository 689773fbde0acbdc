#include "scene/classic_condition_sources.h"

#include "classic/engine/classic_data_format.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"

bool ClassicConditionSources::IsInInventoryTable(uint32_t object) const {
  const vrask::VraskState& state = vrask::vraskState();
  const uint8_t* inventory = state.tables.inventory;
  if (inventory == nullptr || object > 0xFFFF) return false;
  const int size = state.data.maxs[vrask::format::kMaxsInventory];
  for (int slot = 1; slot < size; ++slot) {
    if (qon::LoadLE16(inventory + 2 * slot) == object) return true;
  }
  return false;
}

int32_t ClassicConditionSources::ArrayElement(uint32_t variable, int32_t column) const {
  // The engine treats an out-of-range variable as fatal; data must not be able
  // to stop the game, so only global variables inside the table are read.
  const vrask::VraskState& state = vrask::vraskState();
  if (state.tables.variables == nullptr) return 0;
  if (variable >= static_cast<uint32_t>(state.data.maxs[vrask::format::kMaxsVariables])) return 0;
  return vrask::peekArrayElement(static_cast<int>(variable), 0, column);
}

bool ClassicConditionSources::IsProgressBitSet(uint32_t bit) const { return progress_ ? progress_(bit) : false; }
