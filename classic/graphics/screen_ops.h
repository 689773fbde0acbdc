#pragma once
// Screen entry points of the main loop and the script commands: virtual
// screens, the update to the host picture, shake, transitions and drawing
// primitives. Until the screen parts are built they draw nothing; the transition
// bookkeeping of the room change is kept.

namespace vrask {

void initGraphicsMode();
void initVirtualScreens(int top, int height);
void markAllStripsDirty(int top, int bottom);
void updateScreen();
void setShake(bool on);
void setMainScreen(int top, int height);
void fillScreenRect(int x1, int y1, int x2, int y2, int colour);
int mainScreenPixel(int x, int y);
void clearTextMask();
void redrawBackground();
void drawQueuedObjects();
void transitionOut(int effect);   // the room is left: hide the picture with the effect
void transitionIn(int effect);    // reveal the new room; ends the pending transition
// Non-zero value: the next entry effect is its low byte and the exit effect
// its high byte.
void setNextTransition(int value);
void runStoredTransition();
void runTransition(int effect);   // kernel command 5
void setEngineWord(int which, int value);  // the room command's and kernel command's engine words

}  // namespace vrask
