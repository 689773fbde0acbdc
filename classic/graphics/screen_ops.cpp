#include "classic/graphics/screen_ops.h"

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
void transitionIn(int) {}
void setNextTransition(int) {}
void runStoredTransition() {}
void runTransition(int) {}
void setEngineWord(int, int) {}

}  // namespace vrask
