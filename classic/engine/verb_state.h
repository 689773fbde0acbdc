#pragma once
// The verb code's own state; the verb records themselves live in the global
// verb table (EngineTables::verbs).

namespace vrask {

struct VerbState {
  int highlightedSlot = 0;  // 0 = none
};

}  // namespace vrask
