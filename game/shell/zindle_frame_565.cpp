/*
 * Converts the 256 palette entries once, so each of the 64,000 pixels costs only a table lookup.
 */
#include "game/shell/zindle_frame_565.h"

#include "game/services/shell_services.h"
#include "runtime/colour.h"

void ConvertZindleFrameTo565(const ZindleFrame& frame, uint16_t* pixels) {
  uint16_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = qon::PackRGB565(frame.palette[i]);
  for (int i = 0; i < kZindleFramePixels; ++i) pixels[i] = table[frame.screen[i]];
}
