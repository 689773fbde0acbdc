/*
 * Turns the host's raw mouse buttons and pending key into the shared InputState. pollInput samples
 * the mouse, moves both button bytes through up, newly pressed and reported, then takes the key
 * from readKey and settles on at most one click. The button bytes carry over from call to call,
 * which is how a held button stays silent, while clickEvent and lastKey are set afresh by every
 * poll. clearInput uses the same bytes to swallow a button that is still down.
 */
#include "classic/engine/input_polling.h"

#include <cstdint>

#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_screen.h"
#include "classic/host/host_hooks.h"

namespace vrask {

namespace {

constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyQuit = 3;            // what both quit keys read as
constexpr int kKeyQuitClearsEnter = 301;
constexpr int kKeyQuitOther = 272;

// A released button is up; a held one is newly pressed unless its click was given.
uint8_t nextButtonState(uint8_t state, bool held) {
  if (!held) return kButtonUp;
  // kButtonNewlyPressed does not outlive a poll: pollInput turns it into kButtonReported before it
  // returns.
  return state == kButtonReported ? kButtonReported : kButtonNewlyPressed;
}

int clampTo(int value, int least, int greatest) { return value < least ? least : value > greatest ? greatest : value; }

bool userInputOn() { return scriptState().inputCounter > 0; }

}  // namespace

InputState& inputState() { return vraskState().input; }

int readKey() {
  InputState& in = inputState();
  setClassicCursorEnabled(scriptState().cursorCounter > 0 && userInputOn());
  const int key = hostGetKey();
  if (key == kKeyQuitClearsEnter) {
    in.enterPressed = false;
    return kKeyQuit;
  }
  in.enterPressed = key == kKeyEnter;
  return key == kKeyQuitOther ? kKeyQuit : key;
}

int pollInput(bool noKeyClicks) {
  InputState& in = inputState();
  int16_t x = 0, y = 0, buttons = 0;
  hostGetMouse(&x, &y, &buttons);
  in.leftButton = nextButtonState(in.leftButton, (buttons & 1) != 0);
  in.rightButton = nextButtonState(in.rightButton, (buttons & 2) != 0);
  in.clickEvent = 0;
  int key = readKey();
  in.lastKey = static_cast<uint16_t>(key);
  // enterPressed was already set by readKey, so it stays true for an Enter that becomes a click
  // here.
  if (!noKeyClicks && key != 0 && userInputOn() && (key == kKeyTab || key == kKeyEnter)) {
    in.clickEvent = key == kKeyTab ? kClickSecond : kClickFirst;
    // A key that became a click is consumed: it must not also reach the game as a key.
    key = 0;
    in.lastKey = 0;
  }
  in.mouseX = static_cast<int16_t>(clampTo(x, 0, 319));
  in.mouseY = static_cast<int16_t>(clampTo(y, 0, 199));
  // Tested before the single buttons, which would otherwise give a click; this also discards a
  // click made from Tab or Enter.
  if (in.leftButton == kButtonNewlyPressed && in.rightButton == kButtonNewlyPressed) {
    in.clickEvent = 0;
    in.lastKey = static_cast<uint16_t>(readVariable(24));
    in.leftButton = kButtonReported;
    in.rightButton = kButtonReported;
  } else {
    // At most one button is newly pressed here, and its click replaces one made from Tab or Enter.
    if (in.leftButton == kButtonNewlyPressed) {
      in.clickEvent = kClickFirst;
      in.leftButton = kButtonReported;
    }
    if (in.rightButton == kButtonNewlyPressed) {
      in.clickEvent = kClickSecond;
      in.rightButton = kButtonReported;
    }
  }
  return in.lastKey;
}

void clearInput() {
  InputState& in = inputState();
  readKey();
  in.clickEvent = 0;
  // Set even for a button that is up: the next poll returns a released one to kButtonUp, while a
  // held one gives no click.
  in.leftButton = kButtonReported;
  in.rightButton = kButtonReported;
}

void setInputMode(int mode) {
  inputState().inputMode = static_cast<int16_t>(mode);
  writeVariable(67, mode);
}

}  // namespace vrask
