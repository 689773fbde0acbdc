#include "classic/engine/vrask_state.h"

#include <memory>
#include <new>

namespace vrask {

namespace {
// Held on the heap: the screen buffers make the record too large for a fiber stack.
std::unique_ptr<VraskState>& stateHolder() {
  static std::unique_ptr<VraskState> holder;
  return holder;
}
}  // namespace

VraskState& vraskState() {
  auto& holder = stateHolder();
  if (!holder) holder = std::make_unique<VraskState>();
  return *holder;
}

void resetVraskState() {
  auto& holder = stateHolder();
  if (!holder) {
    holder = std::make_unique<VraskState>();
    return;
  }
  closeAllEngineHandles();
  freeGlobalTables();
  freeClassicLocalization();
  releaseHeap();
  // Rebuilt in place: the record keeps its memory from one engine to the next.
  holder->~VraskState();
  new (holder.get()) VraskState();
}

}  // namespace vrask
