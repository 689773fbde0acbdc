#pragma once
// The cursor: a 24 x 21 shape (4 bytes a row, 3 of them used, bit 7 the left
// pixel) drawn in one colour over the screen with the screen under it kept, so
// that it can be put back before anything else is drawn there. Its tip is 8
// pixels right of and 2 rows below the shape's corner. The normal shape's
// colour cycles 8, 7, 15; the busy shape shows in 15 while files are read.

#include <cstdint>

namespace zindle {

extern const uint8_t kNormalCursorShape[21 * 4];
extern const uint8_t kBusyCursorShape[21 * 4];

void ZindleDrawCursor();            // only while the interface shows the cursor
void ZindleRestoreUnderCursor();
void ZindleAnimateCursor();         // each frame and after file reads

}  // namespace zindle
