#include "classic/engine/script_state.h"

#include <new>
#include <type_traits>

namespace vrask {

namespace detail {

namespace {
// Plain data with constant initial values: built at compile time, never
// destroyed, so it is usable before and after everything else.
static_assert(std::is_trivially_destructible_v<ScriptState>);
constinit ScriptState g_scriptRecord{};
}  // namespace

constinit ScriptState* const g_scriptState = &g_scriptRecord;

}  // namespace detail

void resetScriptState() {
  ScriptState* state = detail::g_scriptState;
  state->~ScriptState();
  new (state) ScriptState();
}

}  // namespace vrask
