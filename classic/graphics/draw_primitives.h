#pragma once
// Filled boxes, lines, outlines and pixels drawn into the virtual screens in
// screen coordinates (the main screen adds its xstart), and the restoring of
// a rectangle from the background. Everything is clipped to the picture's 320
// columns and to the rows of the screen the first y falls on, and every write
// is checked against the buffer it goes to.

namespace vrask {

// Corners in any order; colour -1 copies the rectangle from the back buffer
// (main screen only: fatal "Can only copy background to main window").
void drawBox(int x1, int y1, int x2, int y2, int colour);
void drawLine(int x1, int y1, int x2, int y2, int colour);
// The four sides; a negative x2 or y2 means x1 - x2 or y1 - y2.
void drawRectOutline(int x1, int y1, int x2, int y2, int colour);
int putPixel(int x, int y, int colour);          // -1 when (x, y) is on no screen
// Copies the rectangle back from the back buffer (or fills it with
// backgroundColour where there is none). xShift moves both x values on the
// main screen: the verb code passes the xstart it drew at minus the current one.
void restoreBackgroundRect(int x1, int y1, int x2, int y2, int xShift, int backgroundColour);

}  // namespace vrask
