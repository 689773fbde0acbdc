/*
 * Keeps the stored cursor picture in row run-length code and turns the active one into the 8-bit
 * bitmap handed to the host. encodeCursor fills only the data; its callers set hotspot and size,
 * and nothing shows until uploadCursor runs. The builtIn flag picks between the stored data and
 * the crosshair, so switching to the crosshair and back leaves the stored picture as it was.
 */
#include "classic/graphics/cursor_image.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/host/classic_screen.h"

namespace vrask {

namespace {

constexpr int kCrosshairSize = 16;

// The crosshair: a colour-15 cross outlined in colour 0, centre (8, 7).
uint8_t crosshairPixel(int x, int y) {
  if (y == 7) return x >= 1 ? 15 : kCursorClear;
  if (y == 6 || y == 8) {
    if (x < 1) return kCursorClear;
    return x == 8 ? 15 : 0;
  }
  if ((y >= 1 && y <= 5) || (y >= 9 && y <= 13)) {
    if (x == 8) return 15;
    if (x == 7 || x == 9) return 0;
  }
  return kCursorClear;
}

struct BuiltIn {
  uint8_t data[kCursorDataBytes] = {};
  int size = 0;
  BuiltIn() { size = encodeRowRunLength(crosshairPixel, kCrosshairSize, kCrosshairSize, data, kCursorDataBytes); }
};

const uint8_t* activeData(size_t* size) {
  const CursorState& c = cursorState();
  if (c.builtIn) return builtInCursor(size);
  *size = kCursorDataBytes;
  return c.data;
}

}  // namespace

CursorState& cursorState() { return vraskState().effects.cursor; }

const uint8_t* builtInCursor(size_t* size) {
  // Encoded once, on the first call; later calls hand out the same bytes.
  static const BuiltIn builtIn;
  *size = static_cast<size_t>(builtIn.size);
  return builtIn.data;
}

void encodeCursor(const uint8_t* source, int width, int height) {
  if (width > kCursorMaxWidth) fatalError("Cursor Too Wide");
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Encoding goes to a local buffer first, so an image that is too large leaves the old picture
  // whole.
  uint8_t encoded[kCursorDataBytes];
  const int size = encodeRowRunLength(
      [&](int x, int y) { return source[static_cast<size_t>(y) * kClassicWidth + static_cast<size_t>(x)]; }, width,
      height, encoded, kCursorDataBytes);
  if (size < 0) fatalError("Cursor Image too large");
  std::memcpy(cursorState().data, encoded, static_cast<size_t>(size));
}

void uploadCursor() {
  CursorState& c = cursorState();
  std::memset(c.bitmap, kCursorTransparent, sizeof(c.bitmap));
  // The cap keeps the quotient below at 1 or more; a width of 40 gives at most 4096 / 40 = 102
  // rows.
  const int width = std::min<int>(c.width, kCursorBitmapBytes);
  // Rows that would not fit the host's bitmap are left out.
  const int height = width > 0 ? std::min<int>(c.height, kCursorBitmapBytes / width) : 0;
  uint8_t decoded[kCursorBitmapBytes];
  // Pixels the decoder does not reach stay clear instead of undefined.
  std::memset(decoded, kCursorClear, sizeof(decoded));
  size_t size = 0;
  const uint8_t* data = activeData(&size);
  if (width > 0 && height > 0) decodeRowRunLength(data, size, decoded, width, width, height);
  for (int i = 0; i < width * height; ++i) {
    if (decoded[i] != kCursorClear) c.bitmap[i] = decoded[i];
  }
  setClassicCursorImage(c.hotspotX, c.hotspotY, width, height, c.bitmap);
}

void saveAndDefaultCursor() {
  CursorState& c = cursorState();
  // There is one saved slot: a second call before restoreSavedCursor would put the crosshair's own
  // hotspot and size over the picture's.
  c.saved = SavedCursor{c.hotspotX, c.hotspotY, c.width, c.height};
  c.builtIn = true;
  c.hotspotX = 8;
  c.hotspotY = 7;
  c.width = kCrosshairSize;
  c.height = kCrosshairSize;
  uploadCursor();
}

void restoreSavedCursor() {
  CursorState& c = cursorState();
  c.hotspotX = c.saved.hotspotX;
  c.hotspotY = c.saved.hotspotY;
  c.width = c.saved.width;
  c.height = c.saved.height;
  c.builtIn = false;
  uploadCursor();
}

}  // namespace vrask
