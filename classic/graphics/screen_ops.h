#pragma once
// Screen entry points of the main loop and the script commands: the virtual
// screens (virtual_screens.h), shake, transitions and drawing primitives.
// The transitions are defined in transitions.cpp.

#include "classic/graphics/virtual_screens.h"

namespace vrask {

void initGraphicsMode();
void markAllStripsDirty(int top, int bottom);      // main screen, all 40 strips
void setMainScreen(int top, int height);          // the screen-layout command: main screen rows top..top+height
void fillScreenRect(int x1, int y1, int x2, int y2, int colour);
int mainScreenPixel(int x, int y);                // visible main screen pixel; 0 outside it
void drawQueuedObjects();
void drawRoomObjects(int mode);                   // 0 all visible strips, 1 the first, 2 the last
void transitionOut(int effect);   // the room is left: hide the picture with the effect
void transitionIn(int effect);    // reveal the new room; ends the pending transition
// Non-zero value: the next entry effect is its low byte and the exit effect
// its high byte.
void setNextTransition(int value);
void runStoredTransition();
void runTransition(int effect);   // kernel command 5
void setEngineWord(int which, int value);  // the room command's and kernel command's engine words

}  // namespace vrask
