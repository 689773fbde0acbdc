#pragma once
// Cursor entry points. Until the cursor part is built the cursor has no picture.

namespace vrask {

void initCursor();
void setCursorFromObject(int object, int room);
void setCursorHotspot(int x, int y);
void setCursorTransparentColour(int colour);
void setCursorFromScreen(int x1, int y1, int x2, int y2);
void useDefaultCursor();
void restoreCursor();

}  // namespace vrask
