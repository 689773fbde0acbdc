/*
 * Draws the cursor straight into the host's screen and puts back what it covered.
 * ZindleAnimateCursor picks shape and colour, then ZindleDrawCursor keeps the covered rectangle in
 * c.under and sets c.saved. While that flag is set nothing is drawn again, so a new position,
 * shape or colour shows only after ZindleRestoreUnderCursor.
 */
#include "zindle/cursor.h"

#include "zindle/zindle_state.h"

namespace zindle {

// An arrow with its tip at (8, 2).
const uint8_t kNormalCursorShape[21 * 4] = {
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x80, 0x00, 0x00,  //
    0x00, 0xC0, 0x00, 0x00,  //
    0x00, 0xE0, 0x00, 0x00,  //
    0x00, 0xF0, 0x00, 0x00,  //
    0x00, 0xF8, 0x00, 0x00,  //
    0x00, 0xFC, 0x00, 0x00,  //
    0x00, 0xFE, 0x00, 0x00,  //
    0x00, 0xFF, 0x00, 0x00,  //
    0x00, 0xFF, 0x80, 0x00,  //
    0x00, 0xFF, 0xC0, 0x00,  //
    0x00, 0xFE, 0x00, 0x00,  //
    0x00, 0xEF, 0x00, 0x00,  //
    0x00, 0xCF, 0x00, 0x00,  //
    0x00, 0x87, 0x80, 0x00,  //
    0x00, 0x07, 0x80, 0x00,  //
    0x00, 0x03, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
};

// An hourglass from (8, 2) to (18, 15).
const uint8_t kBusyCursorShape[21 * 4] = {
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0xFF, 0xE0, 0x00,  //
    0x00, 0xFF, 0xE0, 0x00,  //
    0x00, 0x7F, 0xC0, 0x00,  //
    0x00, 0x7F, 0xC0, 0x00,  //
    0x00, 0x3F, 0x80, 0x00,  //
    0x00, 0x1F, 0x00, 0x00,  //
    0x00, 0x0E, 0x00, 0x00,  //
    0x00, 0x0E, 0x00, 0x00,  //
    0x00, 0x1F, 0x00, 0x00,  //
    0x00, 0x3F, 0x80, 0x00,  //
    0x00, 0x7F, 0xC0, 0x00,  //
    0x00, 0x7F, 0xC0, 0x00,  //
    0x00, 0xFF, 0xE0, 0x00,  //
    0x00, 0xFF, 0xE0, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00,  //
};

namespace {

constexpr int kShapeWidth = 24;
constexpr int kShapeRows = 21;

}  // namespace

void ZindleDrawCursor() {
  ZindleState& s = zs();
  CursorState& c = s.cursor;
  if (!(s.input.interfaceFlags & 0x10)) return;
  if (c.saved) return;  // already on the screen
  const uint8_t* shape = c.busyShape ? kBusyCursorShape : kNormalCursorShape;
  // An input column is two pixels wide. Column 3 puts the left edge at -2, so x0 is 0 and 22
  // pixels of each row remain.
  const int left = 2 * s.input.column - 8;
  const int top = s.input.row - 2;
  // The part of the 24 x 21 block that lies on the screen.
  const int x0 = left < 0 ? 0 : left;
  const int y0 = top < 0 ? 0 : top;
  const int x1 = left + kShapeWidth > kScreenWidth ? kScreenWidth : left + kShapeWidth;
  const int y1 = top + kShapeRows > kScreenHeight ? kScreenHeight : top + kShapeRows;
  // Nothing lies on the screen; c.saved stays false, so a later restore does nothing.
  if (x0 >= x1 || y0 >= y1) return;
  c.saved = true;
  c.savedX = x0;
  c.savedY = y0;
  c.savedWidth = x1 - x0;
  c.savedRows = y1 - y0;
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = s.host.screen + y * kScreenWidth;
    for (int x = x0; x < x1; ++x) {
      // The whole rectangle is kept, not just the pixels the shape sets. Rows are kShapeWidth
      // apart even when clipped, and the restore relies on the same spacing.
      c.under[(y - y0) * kShapeWidth + (x - x0)] = row[x];
      const int sx = x - left;
      const int sy = y - top;
      if (shape[4 * sy + sx / 8] & (0x80 >> (sx % 8))) row[x] = c.colour;
    }
  }
}

void ZindleRestoreUnderCursor() {
  ZindleState& s = zs();
  CursorState& c = s.cursor;
  if (!c.saved) return;
  c.saved = false;
  for (int y = 0; y < c.savedRows; ++y) {
    // Uses the rectangle stored at drawing time, so it is right even if the input position has
    // changed since.
    uint8_t* row = s.host.screen + (c.savedY + y) * kScreenWidth + c.savedX;
    for (int x = 0; x < c.savedWidth; ++x) row[x] = c.under[y * kShapeWidth + x];
  }
}

void ZindleAnimateCursor() {
  ZindleState& s = zs();
  CursorState& c = s.cursor;
  if (s.input.interfaceFlags & 0x10) {
    if (s.busy.cursor) {
      c.busyShape = true;
      c.colour = 15;
      // After a busy spell the colour cycle starts again at 8.
      c.phase = 0;
    } else {
      static const uint8_t kCycle[3] = {8, 7, 15};
      c.busyShape = false;
      c.colour = kCycle[c.phase];
      c.phase = static_cast<uint8_t>((c.phase + 1) % 3);
    }
  }
  // Also called while the interface hides the cursor; ZindleDrawCursor checks the flag itself.
  ZindleDrawCursor();
}

}  // namespace zindle
