#pragma once
// The engine's mouse cursor: a small picture in the row run-length code (each
// row a little-endian u16 byte count, then groups; colour 255 transparent)
// with a hotspot. Every change is decoded into an 8-bit bitmap for the host,
// on which colour 1 is transparent.

#include <cstddef>
#include <cstdint>

#include "classic/graphics/screen_effects_state.h"

namespace vrask {

inline constexpr int kCursorMaxWidth = 40;
inline constexpr uint8_t kCursorClear = 255;

CursorState& cursorState();
// The built-in 16 x 16 crosshair in the row run-length code.
const uint8_t* builtInCursor(size_t* size);
// Encodes width x height pixels; pixel(x, y) gives each one. Returns the byte
// count, or -1 when the data would pass capacity. Runs are 3 or more equal
// pixels; everything else goes out as literal stretches.
template <typename PixelAt>
int encodeRowRunLength(PixelAt pixel, int width, int height, uint8_t* out, int capacity);
// Row run-length encoder into the cursor's data from a 320-stride source.
// Fatal "Cursor Too Wide" above 40 pixels, "Cursor Image too large" above 1,024 bytes.
void encodeCursor(const uint8_t* source, int width, int height);
void uploadCursor();   // decodes the active image into the bitmap and hands it to the host
void saveAndDefaultCursor();  // around the options screen and saving: the crosshair
void restoreSavedCursor();    // the picture saved by saveAndDefaultCursor

template <typename PixelAt>
int encodeRowRunLength(PixelAt pixel, int width, int height, uint8_t* out, int capacity) {
  int at = 0;
  auto put = [&](int value) {
    if (at >= capacity) return false;
    out[at++] = static_cast<uint8_t>(value);
    return true;
  };
  for (int y = 0; y < height; ++y) {
    const int rowStart = at;
    if (!put(0) || !put(0)) return -1;
    int x = 0;
    int literalStart = 0;
    auto flushLiterals = [&](int end) {
      while (literalStart < end) {
        const int count = end - literalStart < 128 ? end - literalStart : 128;
        if (!put(2 * (count - 1))) return false;
        for (int i = 0; i < count; ++i) {
          if (!put(pixel(literalStart + i, y))) return false;
        }
        literalStart += count;
      }
      return true;
    };
    while (x < width) {
      const uint8_t colour = pixel(x, y);
      int run = 1;
      while (x + run < width && run < 128 && pixel(x + run, y) == colour) ++run;
      if (run >= 3) {
        if (!flushLiterals(x) || !put(2 * (run - 1) + 1) || !put(colour)) return -1;
        x += run;
        literalStart = x;
      } else {
        x += run;
      }
    }
    if (!flushLiterals(width)) return -1;
    const int rowBytes = at - rowStart - 2;
    out[rowStart] = static_cast<uint8_t>(rowBytes & 0xFF);
    out[rowStart + 1] = static_cast<uint8_t>(rowBytes >> 8);
  }
  return at;
}

}  // namespace vrask
