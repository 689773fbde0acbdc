#include "classic/graphics/palette_ops.h"

namespace vrask {

namespace {
int g_cycleFreeze[6] = {};
}  // namespace

void freezeColorCycles() {
  for (int& count : g_cycleFreeze) ++count;
}
void unfreezeColorCycles() {
  for (int& count : g_cycleFreeze) {
    if (count > 0) --count;
  }
}
void setPaletteEntry(int, int, int, int) {}
void paletteIntensity(int, int, int) {}
void paletteRgbIntensity(int, int, int, int, int) {}
void shadowPalette(int, int, int, int, int) {}
void paletteManipulate(int, int, int, int) {}
void clearPaletteManipulation() {}
void setCycleDelay(int, int) {}
void selectRoomPalette(int) {}
void copyPaletteEntry(int, int) {}
void cycleColors() {}
void paletteFadeStep() {}
void uploadPalette() {}

}  // namespace vrask
