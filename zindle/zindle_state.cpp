#include "zindle/zindle_state.h"

#include <new>

#include "zindle/data_files.h"
#include "zindle/data_heap.h"

namespace zindle {

namespace detail {
ZindleState* g_state = nullptr;
}  // namespace detail

ZindleState& ZindleCreateState() {
  // On the heap: the screen and the tables make the record too large for a fiber
  // stack. Kept for the life of the process; a reset rebuilds it in place.
  if (!detail::g_state) detail::g_state = new ZindleState();
  return *detail::g_state;
}

void ZindleResetRecord() {
  if (!detail::g_state) {
    ZindleCreateState();
    return;
  }
  ZindleState* state = detail::g_state;
  ZindleCloseAllFiles();
  ZindleHeapRelease();
  void (*debugLine)(const char*) = state->host.debugLine;
  state->~ZindleState();
  new (state) ZindleState();
  state->host.debugLine = debugLine;
}

}  // namespace zindle
