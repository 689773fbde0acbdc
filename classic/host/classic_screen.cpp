/*
 * Keeps the classic picture as palette indices and turns it into RGB565 pixels for display. Block
 * copies change only the index buffer; convertClassicFrame then translates it through the palette
 * and draws the cursor on top. All state lives in the shared screen state, and the cursor position
 * comes from the host's mouse.
 */
#include "classic/host/classic_screen.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"

namespace vrask {

namespace {

ClassicScreenState& screen() { return vraskState().screen; }

// Clips a rectangle at (x, y) against the screen; returns false when nothing is left.
// skipColumns/skipRows say how much of the rectangle fell off the left and top.
bool clipToScreen(int* x, int* y, int* width, int* height, int* skipColumns, int* skipRows) {
  *skipColumns = *x < 0 ? -*x : 0;
  *skipRows = *y < 0 ? -*y : 0;
  *x += *skipColumns;
  *y += *skipRows;
  *width = std::min(*width - *skipColumns, kClassicWidth - *x);
  *height = std::min(*height - *skipRows, kClassicHeight - *y);
  // A rectangle wholly outside ends with a width or height of zero or less. With x = -5 and width
  // 20, five columns are skipped, x becomes 0 and 15 columns remain.
  return *width > 0 && *height > 0;
}

}  // namespace

uint16_t rgbToRgb565(uint8_t r, uint8_t g, uint8_t b) {
  // Keeps the top 5, 6 and 5 bits: (255, 128, 8) gives 0xF800 | 0x0400 | 0x0001 = 0xFC01.
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

void convertClassicFrame() {
  ClassicScreenState& s = screen();
  // Rewriting every pixel also erases the cursor drawn last time, so this must come before
  // drawClassicCursor.
  for (int i = 0; i < kClassicWidth * kClassicHeight; ++i) s.classicFrame[i] = s.classicPalette[s.classicScreen[i]];
  drawClassicCursor(s.classicPalette);
}

void setPaletteRange(int start, int count, const uint8_t* rgb) {
  ClassicScreenState& s = screen();
  for (int i = 0; i < count; ++i) {
    const int entry = start + i;
    // A skipped entry still uses up its three source bytes: with start -2, entry 0 takes its
    // colour from rgb[6] to rgb[8].
    if (entry < 0 || entry > 255) continue;
    s.classicPalette[entry] = rgbToRgb565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  // The frame holds finished colours, not indices, so a palette change shows only after a new
  // conversion.
  convertClassicFrame();
  s.paletteChanged = true;
}

uint32_t paletteIndexToRgba(int index) {
  const uint16_t entry = screen().classicPalette[index & 0xFF];
  // The bits dropped by the packing come back as zero, so white returns as (248, 252, 248). Red
  // ends up in the lowest byte and alpha is always 255.
  const uint32_t red = ((entry >> 11) & 0x1F) << 3;
  const uint32_t green = ((entry >> 5) & 0x3F) << 2;
  const uint32_t blue = (entry & 0x1F) << 3;
  return red | (green << 8) | (blue << 16) | (255u << 24);
}

// The engine copies whole rectangles without clipping; a rectangle that reaches
// past the screen is cut at its edges instead of writing outside the buffer.
void copyToClassicScreen(const uint8_t* source, int16_t width, int16_t height, int16_t sourcePitch, int16_t x,
                         int16_t y) {
  int cx = x, cy = y, w = width, h = height, skipX = 0, skipY = 0;
  if (!clipToScreen(&cx, &cy, &w, &h, &skipX, &skipY)) return;
  for (int row = 0; row < h; ++row) {
    // The skipped rows and columns are added on the source side, so the visible part keeps its
    // place in the image.
    std::memcpy(screen().classicScreen + (cy + row) * kClassicWidth + cx,
                source + static_cast<ptrdiff_t>(row + skipY) * sourcePitch + skipX, static_cast<size_t>(w));
  }
}

void copyFromClassicScreen(uint8_t* target, int16_t width, int16_t height, int16_t targetPitch, int16_t x, int16_t y) {
  int cx = x, cy = y, w = width, h = height, skipX = 0, skipY = 0;
  if (!clipToScreen(&cx, &cy, &w, &h, &skipX, &skipY)) return;
  for (int row = 0; row < h; ++row) {
    // Target bytes that correspond to the part outside the screen are left as they were.
    std::memcpy(target + static_cast<ptrdiff_t>(row + skipY) * targetPitch + skipX,
                screen().classicScreen + (cy + row) * kClassicWidth + cx, static_cast<size_t>(w));
  }
}

void drawClassicCursor(const uint16_t* palette) {
  ClassicScreenState& s = screen();
  // The cursor goes only into the converted frame, never into the index buffer, so
  // copyFromClassicScreen does not pick it up.
  if (!s.cursorEnabled || !hostClassicCursorVisible()) return;
  const HostState& host = vraskState().host;
  const int left = host.mouseX - s.cursorHotspotX;
  const int top = host.mouseY - s.cursorHotspotY;
  for (int row = 0; row < s.cursorHeight; ++row) {
    const int y = top + row;
    if (y < 0 || y >= kClassicHeight) continue;
    for (int column = 0; column < s.cursorWidth; ++column) {
      const int x = left + column;
      if (x < 0 || x >= kClassicWidth) continue;
      const uint8_t colour = s.cursorPixels[row * s.cursorWidth + column];
      if (colour == kCursorTransparent) continue;
      s.classicFrame[y * kClassicWidth + x] = palette[colour];
    }
  }
}

void setClassicCursorImage(int hotspotX, int hotspotY, int width, int height, const uint8_t* pixels) {
  ClassicScreenState& s = screen();
  // The product is taken in 64 bits because two large int sizes could overflow before the
  // comparison.
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > kCursorPixels) {
    s.cursorEnabled = false;
    // With both sizes zero, enabling the cursor again draws nothing until an accepted image is
    // set.
    s.cursorWidth = 0;
    s.cursorHeight = 0;
    return;
  }
  s.cursorHotspotX = hotspotX;
  s.cursorHotspotY = hotspotY;
  s.cursorWidth = width;
  s.cursorHeight = height;
  // Rows are packed without padding, which is the layout drawClassicCursor indexes with row *
  // cursorWidth + column.
  std::memcpy(s.cursorPixels, pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
}

void setClassicCursorEnabled(bool flag) { screen().cursorEnabled = flag; }
void setShakeOffset(int offset) { screen().shakeOffset = offset; }
int shakeOffset() { return screen().shakeOffset; }

bool paletteChangedFlag() {
  // Reading clears the flag, so one caller sees each change; a second call returns false until
  // setPaletteRange runs again.
  const bool changed = screen().paletteChanged;
  screen().paletteChanged = false;
  return changed;
}

}  // namespace vrask
