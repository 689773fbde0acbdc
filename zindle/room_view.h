#pragma once
// The room view: the background and composed planes of 4-bit pixels in the
// view block (string entry 52), decoded column by column from the room's
// colour and mask runs, object pictures over them, actors restored and marked
// by column, the light circle of dark rooms, and the copy to screen rows 16
// to 143. Also the palette and the screen's block copy.

#include <cstdint>

namespace zindle {

// Colour runs: a byte with bit 7 repeats the pixel to the left for (b & 0x7F)
// pixels, else remap[b & 15] for (b >> 4) pixels; a length of 0 takes the next
// byte (0 there means 256). Pixels run down a pixel column and on to the next.
// A copy-left pixel in a room column's first pixel column is colour 0.
// Mask runs: b with bit 7 repeats the next byte (b & 0x7F) times, else the
// next b bytes follow as they are.

void ZindleAllocViewBuffer();       // string entry 52, once
uint8_t* ZindleViewBuffer();        // null when there is none
void ZindleDecodeColumn(int visibleColumn);
void ZindleRedrawColumns();
void ZindleDrawObject(int index);
void ZindleDrawQueuedObjects();
void ZindleDrawObjectsInView();
void ZindleRestoreUnderActors();
void ZindleMarkActorColumns();
void ZindleDrawLightCircle();
void ZindleBlitColumn(int visibleColumn);
void ZindleBlitView();
void ZindleComposeScreen();
// Copies rows of a block into the screen at (x, y), skipping rows outside 0-199.
void ZindleBlitRect(const uint8_t* source, int width, int rows, int sourcePitch, int x, int y);
void ZindleSetPaletteEntry(int index, int red, int green, int blue);
void ZindleSetEgaPalette();
void ZindleArmViewClear();
void ZindleClearViewIfArmed();
void ZindleWidenChanged(int visibleColumn, int top, int bottom);

extern const uint8_t kLightCornerMasks[64];

}  // namespace zindle
