#pragma once
// The script commands' palette and colour-cycle entry points, in the terms the
// commands use; each one calls the palette code (classic/graphics/palette.h),
// which also provides the per-pass cycleColors, paletteFadeStep and uploadPalette.

#include "classic/graphics/palette.h"

namespace vrask {

void freezeColorCycles();                       // the six freeze counters grow by 1
void unfreezeColorCycles();                     // ... and shrink by 1, not below 0
void setPaletteEntry(int entry, int r, int g, int b);   // 6-bit components
void paletteIntensity(int scale, int start, int end);
void paletteRgbIntensity(int r, int g, int b, int start, int end);
void shadowPalette(int r, int g, int b, int start, int end);   // builds the remap table
void paletteManipulate(int a, int b, int c, int d);   // fade to palette a, entries b..c-1, over d passes
void clearPaletteManipulation();                // stops the fade
void setCycleDelay(int cycle, int delay);       // delay is already the cycle's step
void selectRoomPalette(int n);
void copyPaletteEntry(int from, int to);

}  // namespace vrask
