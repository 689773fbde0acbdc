#pragma once
// Cursor commands of the scripts and the main loop (the picture itself is
// kept in cursor_image.h).

namespace vrask {

void initCursor();                                  // the crosshair, mouse at (104, 56)
void setCursorFromObject(int object, int room);
void setCursorHotspot(int x, int y);                // takes effect at the next upload
void setCursorTransparentColour(int colour);        // every stored pixel of that colour becomes clear
// width x height pixels of the screen holding row y, from buffer column x
// (the camera's scroll is not added).
void setCursorFromScreen(int x, int y, int width, int height);
void useDefaultCursor();                            // saves the picture and shows the crosshair
void restoreCursor();                               // the picture useDefaultCursor saved

}  // namespace vrask
