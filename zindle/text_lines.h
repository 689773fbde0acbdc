#pragma once
// Text on the screen: the two message lines at rows 0-15 (80 characters in
// the message colour) and the six text lines of 40 cells at rows 144-191,
// each cell a character and a colour whose bit 7 says it is drawn. Dirty
// flags say which of the two areas must be drawn again.

#include <cstdint>

namespace zindle {

inline constexpr int kTextLinesTop = 144;

void ZindleClearTextCells();         // 240 blanks, drawn again
void ZindleClearMessageLine();       // 80 blanks, dirty
void ZindleDrawTextLines();          // whatever is dirty, through ZindleBlitRect
void ZindleDrawTextLine(uint8_t colour);  // both message lines in this colour
// One character at screen pixel (x, y) in colour on colour 0.
void ZindleDrawGlyph(uint8_t code, uint8_t colour, int x, int y);
// Copies text into a line of cells from cell `at`, clearing their drawn bits.
void ZindleWriteCells(int at, const uint8_t* text, int count, uint8_t colour);

}  // namespace zindle
