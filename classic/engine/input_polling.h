#pragma once
// Input polling: reads the mouse and the pending key from the host once per
// pass and turns newly pressed buttons into one click each. A held button
// clicks once; it clicks again only after it was released.

#include "classic/engine/input_state.h"

namespace vrask {

InputState& inputState();
// Reads the host's mouse and key into the input state; returns the key (0 none).
// Unless noKeyClicks, Tab and Enter become a second and first click while user
// input is on. Both buttons newly pressed together give no click but the key in
// variable 24.
int pollInput(bool noKeyClicks);
int readKey();                 // the host's pending key, with Enter and the quit keys mapped
void clearInput();             // drops the key and the click; held buttons must be released first
void setInputMode(int mode);   // also variable 67

}  // namespace vrask
