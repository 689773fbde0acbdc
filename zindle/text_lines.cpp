/*
 * Keeps text as character cells and paints them only when a dirty flag asks for it. Writers change
 * cells, clear bit 7 of their colours and set the flag; ZindleDrawTextLines then draws the cells
 * whose bit 7 is clear and sets it, while the message area is redrawn whole.
 */
#include "zindle/text_lines.h"

#include <cstring>

#include "zindle/font.h"
#include "zindle/room_view.h"
#include "zindle/zindle_state.h"

namespace zindle {

void ZindleDrawGlyph(uint8_t code, uint8_t colour, int x, int y) {
  uint8_t block[8 * 8];
  const uint8_t* glyph = ZindleGlyph(code);
  for (int r = 0; r < 8; ++r) {
    // Clear bits write colour 0, so the block covers the character that was there before.
    for (int c = 0; c < 8; ++c) block[8 * r + c] = (glyph[r] & (0x80 >> c)) ? colour : 0;
  }
  ZindleBlitRect(block, 8, 8, 8, x, y);
}

void ZindleClearTextCells() {
  TextState& t = zs().text;
  std::memset(t.cells, ' ', sizeof(t.cells));
  for (uint8_t& colour : t.colours) colour &= 0x7F;
  t.textDirty = true;
}

void ZindleClearMessageLine() {
  TextState& t = zs().text;
  std::memset(t.message, ' ', sizeof(t.message));
  t.messageDirty = true;
}

void ZindleDrawTextLine(uint8_t colour) {
  const TextState& t = zs().text;
  for (int i = 0; i < kMessageLine; ++i) ZindleDrawGlyph(t.message[i], colour, 8 * (i % 40), 8 * (i / 40));
}

void ZindleDrawTextLines() {
  TextState& t = zs().text;
  if (t.messageDirty) {
    t.messageDirty = false;
    ZindleDrawTextLine(t.messageColour);
  }
  if (t.textDirty) {
    t.textDirty = false;
    for (int i = 0; i < kTextCells; ++i) {
      if (t.colours[i] & 0x80) continue;
      // Cell 45 goes to x = 40, y = 152.
      ZindleDrawGlyph(t.cells[i], t.colours[i] & 0x0F, 8 * (i % 40), kTextLinesTop + 8 * (i / 40));
      t.colours[i] |= 0x80;
    }
  }
}

void ZindleWriteCells(int at, const uint8_t* text, int count, uint8_t colour) {
  TextState& t = zs().text;
  for (int i = 0; i < count && at + i < kTextCells; ++i) {
    // Cells before the first are skipped together with their characters: with at = -2, text[2]
    // lands in cell 0.
    if (at + i < 0) continue;
    t.cells[at + i] = text[i];
    t.colours[at + i] = colour & 0x7F;
  }
  t.textDirty = true;
}

}  // namespace zindle
