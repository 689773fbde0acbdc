/*
 * Turns a pending input code into a run of the script whose number is in variable 32.
 * keyboardAndMouseBookkeeping stores the code after polling; dispatchInput takes it and sorts it
 * into key, verb click or room click. Arguments travel in the shared args array of InputState, so
 * setArgs must fill it before each start.
 */
#include "classic/engine/input_ops.h"

#include <cstdint>

#include "classic/engine/input_polling.h"
#include "classic/engine/option_keys.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/graphics/virtual_screens.h"

namespace vrask {

namespace {

constexpr int kKeyCodeLimit = 512;      // codes below are keys

void setArgs(int kind, int id, int button, int value) {
  InputState& in = inputState();
  // Cleared first so that no value from an earlier event reaches the script.
  for (int16_t& arg : in.args) arg = 0;
  in.args[0] = static_cast<int16_t>(kind);
  in.args[1] = static_cast<int16_t>(id);
  in.args[2] = static_cast<int16_t>(button);
  in.args[3] = static_cast<int16_t>(value);
}

void startInputScript() {
  const int script = readVariable(32);
  if (script != 0) startScript(script, 0, 0, inputState().args);
}

// Clicks outside the main screen's rows are verb-area clicks.
bool insideMainScreen(int y) {
  const VirtScreen& main = virtualScreens().screens[kMainScreen];
  // With topline 16 and height 144, rows 16 to 159 are inside and 160 is not.
  return y >= main.topline && y < main.topline + main.height;
}

void dispatchKey(int key) {
  InputState& in = inputState();
  // A key bound to a verb acts as a click on it with button 1; slot 0 means that no verb has the
  // key.
  const int slot = verbSlotWithKey(key);
  if (slot != 0) {
    runInputScript(kInputVerb, verbSlotId(slot), 1);
    return;
  }
  setArgs(kInputKey, key, 1, 0);
  in.pendingClickId = key;
  startInputScript();
  in.rememberedVerb = -1;
  in.pendingClickId = -1;
}

void dispatchClick(int code) {
  const InputState& in = inputState();
  const int button = (code & kClickFirst) != 0 ? 1 : 2;
  const int slot = verbAtPoint(in.mouseX, in.mouseY);
  const int verb = slot != 0 ? verbSlotId(slot) : 0;
  // Outside the main screen every click is a verb click, on no verb (0) too.
  const bool verbClick = !insideMainScreen(in.mouseY) || verb != 0;
  runInputScript(verbClick ? kInputVerb : kInputRoom, verbClick ? verb : 0, button);
}

}  // namespace

void keyboardAndMouseBookkeeping() {
  InputState& in = inputState();
  const int key = pollInput(false);
  in.pendingInput = in.clickEvent;
  handleOptionKeys(key);
}

void setPendingInput(int code) { inputState().pendingInput = static_cast<uint16_t>(code); }

int runInputScript(int kind, int id, int button) {
  InputState& in = inputState();
  setArgs(kind, id, button, 0);
  in.pendingClickId = id;
  const int before = readVariable(139);
  startInputScript();
  const int after = readVariable(139);
  // The verb is remembered only when the script changed variable 139 to this id: for id 7, going
  // from 0 to 7 keeps 7, while 7 before and after gives -1.
  in.rememberedVerb = kind == kInputVerb && after != before && after == id ? id : -1;
  in.pendingClickId = -1;
  return after;
}

// Unlike runInputScript, leaves pendingClickId and rememberedVerb alone.
void runScriptWithInput(int script, int kind, int id, int button, int value) {
  setArgs(kind, id, button, value);
  if (script != 0) startScript(script, 0, 0, inputState().args);
}

void dispatchInput() {
  InputState& in = inputState();
  const int code = in.pendingInput;
  // Taken whether or not it is dispatched: input given while input is off is dropped.
  in.pendingInput = 0;
  if (scriptState().inputCounter <= 0 || code == 0) return;
  // A code that is neither below 512 nor at least kClickSecond starts nothing.
  if (code < kKeyCodeLimit) {
    dispatchKey(code);
  } else if (code >= kClickSecond) {
    dispatchClick(code);
  }
}

int rememberedVerb() { return inputState().rememberedVerb; }
int pendingClickId() { return inputState().pendingClickId; }

}  // namespace vrask
