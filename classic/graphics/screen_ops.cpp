#include "classic/graphics/screen_ops.h"

#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"

namespace vrask {

void initGraphicsMode() {}
void initVirtualScreens(int, int) {}
void markAllStripsDirty(int, int) {}
void updateScreen() {}
void setShake(bool) {}
void setMainScreen(int, int) {}
void fillScreenRect(int, int, int, int, int) {}
int mainScreenPixel(int, int) { return 0; }
void clearTextMask() {}
void redrawBackground() {}
void drawQueuedObjects() {}
void transitionOut(int) {}
void transitionIn(int) { vraskState().room.transitionPending = false; }

void setNextTransition(int value) {
  scriptState().pendingTransition = value & 0xFF;
  vraskState().room.exitEffect = (value >> 8) & 0xFF;
}
void runStoredTransition() {}
void runTransition(int) {}
void setEngineWord(int, int) {}

}  // namespace vrask
