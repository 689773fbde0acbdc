#include "classic/engine/script_state.h"

#include <memory>
#include <new>

namespace vrask {

namespace {
std::unique_ptr<ScriptState>& holder() {
  static std::unique_ptr<ScriptState> state;
  return state;
}
}  // namespace

ScriptState& scriptState() {
  if (!holder()) holder() = std::make_unique<ScriptState>();
  return *holder();
}

void resetScriptState() {
  if (!holder()) {
    holder() = std::make_unique<ScriptState>();
    return;
  }
  holder()->~ScriptState();
  new (holder().get()) ScriptState();
}

}  // namespace vrask
