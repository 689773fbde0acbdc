#pragma once
// Walk boxes of the current room: a count, 8 bytes a box (top y, bottom y,
// top-left x, top-right x, bottom-left x, bottom-right x, depth, flags), a
// row-start byte a box and the box matrix (matrix[row start of a + b] is the
// box to walk into next on the way from a to b). A room whose box offset is 0
// has no boxes: actors stand and walk anywhere.
//
// Flags: bit 7 closed, bit 6 stops a walk that would enter, bit 5 makes both
// apply only to actors from variable 42 to variable 43; bits 0-2 the facing rule.

#include <cstdint>

namespace zindle {

inline constexpr uint8_t kNoBox = 255;

struct BoxPoint {
  uint8_t box = kNoBox;
  uint8_t x = 0;
  uint8_t y = 0;
};

int ZindleBoxCount();
uint8_t ZindleBoxDepth(int box);     // 0 for no box
uint8_t ZindleBoxFlags(int box);     // 0 for no box
void ZindleSetBoxFlags(int box, uint8_t value);
bool ZindleBoxClosedFor(int box, int actor);
bool ZindleBoxStopsWalk(int box, int actor);
// The distance from (x, y) to the box (0 inside) and the box's point nearest to it.
int ZindleBoxDistance(int box, int x, int y, uint8_t* nearX, uint8_t* nearY);
// The nearest open box, last to first (the first one at distance 0 wins), and its nearest point.
BoxPoint ZindleFitToBoxes(int x, int y, int actor);
int ZindleNextBox(int from, int to);   // kNoBox when the matrix names no box

}  // namespace zindle
