/*
 * Each script command here forwards to the palette code at once, mostly by reordering its
 * arguments so that the range comes first. No checks are made here, because the called functions
 * clamp, ignore or reject bad entries and slots themselves.
 */
#include "classic/graphics/palette_ops.h"

#include "classic/graphics/palette.h"

namespace vrask {

void freezeColorCycles() {
  for (int& count : paletteState().cycleFreeze) ++count;
}
void unfreezeColorCycles() {
  for (int& count : paletteState().cycleFreeze) {
    // A surplus unfreeze leaves a zero counter at zero.
    if (count > 0) --count;
  }
}
// 6-bit components given as 8-bit ones, so that setPalColor's division leaves them as they are.
void setPaletteEntry(int entry, int r, int g, int b) { setPalColor(entry, r * 4, g * 4, b * 4); }
void paletteIntensity(int scale, int start, int end) { setPaletteIntensity(start, end, scale, scale, scale); }
void paletteRgbIntensity(int r, int g, int b, int start, int end) { setPaletteIntensity(start, end, r, g, b); }
void shadowPalette(int r, int g, int b, int start, int end) { buildRemapTable(start, end, r, g, b); }
void paletteManipulate(int a, int b, int c, int d) { startPaletteFade(a, b, c, d); }
void clearPaletteManipulation() { stopPaletteFade(); }
// The value is stored unconverted, without dividing 0x4000 by it, so 0 stops the slot.
void setCycleDelay(int cycle, int delay) { setCycleStep(cycle, delay); }
void selectRoomPalette(int n) { setPalette(n); }
void copyPaletteEntry(int from, int to) { copyPalColor(from, to); }

}  // namespace vrask
