#include "classic/graphics/cursor_ops.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/cursor_image.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_screen.h"
#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr int kStateSet = 3;
constexpr int kStateTransparency = 4;

}  // namespace

void initCursor() {
  CursorState& c = cursorState();
  size_t size = 0;
  const uint8_t* crosshair = builtInCursor(&size);
  std::memset(c.data, 0, sizeof(c.data));
  std::memcpy(c.data, crosshair, size);
  c.builtIn = false;
  c.hotspotX = 8;
  c.hotspotY = 7;
  c.width = 16;
  c.height = 16;
  inputState().mouseX = 104;
  inputState().mouseY = 56;
  hostSetMousePos(104, 56);
  uploadCursor();
}

void setCursorHotspot(int x, int y) {
  CursorState& c = cursorState();
  c.hotspotX = static_cast<uint16_t>(x);
  c.hotspotY = static_cast<uint16_t>(y);
}

void setCursorTransparentColour(int colour) {
  CursorState& c = cursorState();
  c.imageState = 0;
  // Walks the stored rows; a damaged row count ends the walk at the buffer's end.
  size_t at = 0;
  for (int row = 0; row < c.height && at + 2 <= sizeof(c.data); ++row) {
    const size_t rowEnd = std::min(sizeof(c.data), at + 2 + qon::LoadLE16(c.data + at));
    at += 2;
    while (at < rowEnd) {
      const uint8_t control = c.data[at++];
      const size_t count = (control & 1) ? 1 : static_cast<size_t>(control / 2 + 1);
      for (size_t i = 0; i < count && at < rowEnd; ++i, ++at) {
        if (c.data[at] == colour) c.data[at] = kCursorClear;
      }
    }
    at = rowEnd;
  }
  uploadCursor();
  c.imageState = kStateTransparency;
}

void setCursorFromScreen(int x, int y, int width, int height) {
  CursorState& c = cursorState();
  c.imageState = 0;
  if (width > kCursorMaxWidth) fatalError("Cursor Too Wide");
  width = std::max(width, 0);
  height = std::max(height, 0);
  const int screen = findVirtScreen(y);
  const VirtScreen* vs = screen >= 0 ? &virtualScreens().screens[screen] : nullptr;
  const int buffer = screen + 1;  // screens 0-3 draw into buffers 1-4
  const uint8_t* pixels = vs && isGlobLoaded(kResBuffer, buffer) ? getGlob(kResBuffer, buffer) : nullptr;
  const uint64_t size = pixels ? getGlobSize(kResBuffer, buffer) : 0;
  const int top = vs ? y - vs->topline : 0;
  // Pixels outside the screen's buffer come out clear.
  auto pixel = [&](int px, int py) -> uint8_t {
    const int64_t row = top + py;
    const int64_t column = static_cast<int64_t>(x) + px;
    if (!pixels || row < 0 || column < 0 || column >= kClassicWidth) return kCursorClear;
    const uint64_t at = static_cast<uint64_t>(row) * kClassicWidth + static_cast<uint64_t>(column);
    return at < size ? pixels[at] : kCursorClear;
  };
  uint8_t encoded[kCursorDataBytes];
  const int bytes = encodeRowRunLength(pixel, width, height, encoded, kCursorDataBytes);
  if (bytes < 0) fatalError("Cursor Image too large");
  std::memcpy(c.data, encoded, static_cast<size_t>(bytes));
  c.builtIn = false;
  c.width = static_cast<uint16_t>(width);
  c.height = static_cast<uint16_t>(height);
  uploadCursor();
  c.imageState = kStateSet;
}

void setCursorFromObject(int, int) {}

void useDefaultCursor() { saveAndDefaultCursor(); }
void restoreCursor() { restoreSavedCursor(); }

}  // namespace vrask
