#include "classic/engine/vrask_state.h"

#include <new>

namespace vrask {

namespace detail {

VraskState* g_vraskState = nullptr;

// Held on the heap (the screen buffers make the record too large for a fiber
// stack) and kept for the life of the process: reset rebuilds it in place.
VraskState* createVraskState() {
  if (!g_vraskState) g_vraskState = new VraskState();
  return g_vraskState;
}

}  // namespace detail

void resetVraskState() {
  if (!detail::g_vraskState) {
    detail::createVraskState();
    return;
  }
  VraskState* state = detail::g_vraskState;
  closeAllEngineHandles();
  freeGlobalTables();
  freeClassicLocalization();
  releaseHeap();
  // The heap's move count survives the rebuild: code that cached an address
  // against the old count must not take the new record's count for its own.
  const uint32_t moves = state->heap.moves;
  state->~VraskState();
  new (state) VraskState();
  state->heap.moves = moves + 1;
}

}  // namespace vrask
