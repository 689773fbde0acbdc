#pragma once
// Palette and colour-cycle entry points. Until the palette part is built they
// change nothing visible; the cycle freeze counters are kept.

namespace vrask {

void freezeColorCycles();
void unfreezeColorCycles();
void setPaletteEntry(int entry, int r, int g, int b);   // 6-bit components
void paletteIntensity(int scale, int start, int end);
void paletteRgbIntensity(int r, int g, int b, int start, int end);
void shadowPalette(int r, int g, int b, int start, int end);
void paletteManipulate(int a, int b, int c, int d);
void clearPaletteManipulation();
void setCycleDelay(int cycle, int delay);
void selectRoomPalette(int n);
void copyPaletteEntry(int from, int to);
void cycleColors();
void paletteFadeStep();
void uploadPalette();

}  // namespace vrask
