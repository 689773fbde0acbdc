#include "classic/graphics/cursor_ops.h"

namespace vrask {

void initCursor() {}
void setCursorFromObject(int, int) {}
void setCursorHotspot(int, int) {}
void setCursorTransparentColour(int) {}
void setCursorFromScreen(int, int, int, int) {}
void useDefaultCursor() {}
void restoreCursor() {}

}  // namespace vrask
