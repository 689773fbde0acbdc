/*
 * Forwards screen requests to the virtual-screen, box-drawing and object-image code, and reads
 * single pixels straight from the main buffer.
 */
#include "classic/graphics/screen_ops.h"

#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/draw_primitives.h"
#include "classic/graphics/object_images.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_screen.h"

namespace vrask {

void initGraphicsMode() { setShake(0); }

void markAllStripsDirty(int top, int bottom) { setScreenDirtyRows(kMainScreen, top, bottom); }

// Converts a height into the bottom row initVirtualScreens takes: top 16 and height 144 pass 16
// and 160.
void setMainScreen(int top, int height) { initVirtualScreens(top, top + height); }

void fillScreenRect(int x1, int y1, int x2, int y2, int colour) { drawBox(x1, y1, x2, y2, colour); }

int mainScreenPixel(int x, int y) {
  const VirtScreen& vs = virtualScreens().screens[kMainScreen];
  const uint8_t* pixels = getGlob(kResBuffer, kMainBuffer);
  // The limits apply to screen coordinates; xstart is added only afterwards, to reach the scrolled
  // position in the buffer.
  if (!pixels || x < 0 || x >= kClassicWidth || y < 0 || y >= vs.height) return 0;
  return pixels[static_cast<size_t>(y) * kClassicWidth + vs.xstart + x];
}

void drawQueuedObjects() { drawQueuedObjectImages(); }
void drawRoomObjects(int mode) { drawRoomObjectImages(mode); }
void setEngineWord(int, int) {}

}  // namespace vrask
