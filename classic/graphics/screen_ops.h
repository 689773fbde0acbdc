#pragma once
// Screen entry points of the main loop and the script commands: virtual
// screens, the update to the host picture, shake, transitions and drawing
// primitives. Until the screen parts are built they draw nothing.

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
void transitionIn(int effect);
void setNextTransition(int effect);
void runStoredTransition();
void runTransition(int effect);   // kernel command 5
void setEngineWord(int which, int value);  // the room command's and kernel command's engine words

}  // namespace vrask
