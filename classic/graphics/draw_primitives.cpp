/*
 * Draws boxes, lines and single pixels into the buffers behind the virtual screens and puts
 * rectangles back from the background. A y value selects the screen, the coordinates become an
 * Area of buffer rows and columns, the area is marked dirty, and fillArea or copyArea writes it
 * after checking it against the buffer's length. Lines and outlines are built from putPixel and so
 * share its clipping. Positions depend on each screen's topline and xstart, so the virtual screens
 * must be set up before anything is drawn.
 */
#include "classic/graphics/draw_primitives.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"

namespace vrask {

namespace {

constexpr int kPictureWidth = 320;

struct Target {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

Target bufferOf(int number) {
  Target t;
  t.data = getGlob(kResBuffer, number);
  t.size = t.data ? getGlobSize(kResBuffer, number) : 0;
  return t;
}

Target pixelsOf(int screen) {
  static const int kNumbers[kVirtScreenCount] = {kMainBuffer, kTextBuffer, kVerbBuffer, kOverlayBuffer};
  return bufferOf(kNumbers[screen]);
}

// Gives an empty Target for a screen without a back buffer. fillArea then writes nothing, so
// putPixel can call it for every screen.
Target backOf(int screen) {
  return virtualScreens().screens[screen].hasBackBuffer ? bufferOf(kBackBuffer) : Target{};
}

// A rectangle of a screen in buffer terms: columns [left, right) from the
// screen's xstart, rows [top, bottom).
struct Area {
  int screen, left, right, top, bottom;
  size_t offset(int row) const {
    return static_cast<size_t>(row) * kBufferPitch + virtualScreens().screens[screen].xstart + left;
  }
  // The last byte the area touches lies inside the buffer.
  bool fits(const Target& t) const {
    // bottom and right are exclusive, so the sum is one past the last byte touched. The area needs
    // at least one row, as bottom - 1 would otherwise wrap to a huge unsigned value; callers drop
    // empty areas first.
    return t.data && static_cast<uint64_t>(bottom - 1) * kBufferPitch + virtualScreens().screens[screen].xstart +
                             right <= t.size;
  }
};

void fillArea(const Area& a, const Target& t, uint8_t colour) {
  if (!a.fits(t)) return;
  for (int row = a.top; row < a.bottom; ++row) std::memset(t.data + a.offset(row), colour, a.right - a.left);
}

void copyArea(const Area& a, const Target& to, const Target& from) {
  if (!a.fits(to) || !a.fits(from)) return;
  for (int row = a.top; row < a.bottom; ++row) std::memcpy(to.data + a.offset(row), from.data + a.offset(row), a.right - a.left);
}

int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

void drawBox(int x1, int y1, int x2, int y2, int colour) {
  // The screen comes from y1 as given, before the corners are sorted. With y1 150, y2 100 and a
  // topline of 144 the box stays on that screen and covers its rows 0 to 6.
  const int screen = findVirtScreen(y1);
  if (screen < 0) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // An x2 of -1 passes this test but gives a right edge of 0, which the empty check below drops.
  if (x1 >= kPictureWidth || x2 + 1 < 0) return;
  const VirtScreen& vs = virtualScreens().screens[screen];
  Area a{screen, std::max(x1, 0), std::min(x2 + 1, kPictureWidth), std::max(y1 - vs.topline, 0),
         std::min(y2 - vs.topline + 1, static_cast<int>(vs.height))};
  if (a.right <= a.left || a.bottom <= a.top) return;
  markDirtyRect(screen, a.left, a.right - 1, a.top, a.bottom, 0);
  if (colour == -1) {
    if (screen != kMainScreen) fatalError("Can only copy background to main window");
    copyArea(a, pixelsOf(screen), bufferOf(kBackBuffer));
  } else {
    fillArea(a, pixelsOf(screen), static_cast<uint8_t>(colour));
  }
}

int putPixel(int x, int y, int colour) {
  if (x < 0 || x >= kPictureWidth || y < 0) return -1;
  const int screen = findVirtScreen(y);
  if (screen < 0) return -1;
  const VirtScreen& vs = virtualScreens().screens[screen];
  const Area a{screen, x, x + 1, y - vs.topline, y - vs.topline + 1};
  markDirtyRect(screen, x, x, a.top, a.bottom, 0);
  fillArea(a, pixelsOf(screen), static_cast<uint8_t>(colour));
  // The back buffer gets the pixel too, so a later restore of this spot keeps it.
  fillArea(a, backOf(screen), static_cast<uint8_t>(colour));
  return 0;
}

void drawLine(int x1, int y1, int x2, int y2, int colour) {
  putPixel(x1, y1, colour);
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const int m = std::max(dx, dy);
  const int stepX = sign(x2 - x1);
  const int stepY = sign(y2 - y1);
  int x = x1, y = y1, accX = 0, accY = 0;
  // The first pass never steps, because an accumulator has to exceed m, so m steps take m + 1
  // passes. From (0,150) to (4,152) m is 4: x moves on every later pass, y on the third and fifth,
  // giving rows 150, 150, 151, 151, 152.
  for (int i = 0; i <= m; ++i) {
    bool stepped = false;
    accX += dx;
    if (accX > m) {
      x += stepX;
      accX -= m;
      stepped = true;
    }
    accY += dy;
    if (accY > m) {
      y += stepY;
      accY -= m;
      stepped = true;
    }
    if (stepped) putPixel(x, y, colour);
  }
}

void drawRectOutline(int x1, int y1, int x2, int y2, int colour) {
  if (x2 < 0) x2 = x1 - x2;
  if (y2 < 0) y2 = y1 - y2;
  drawLine(x1, y1, x2, y1, colour);
  drawLine(x2, y1, x2, y2, colour);
  drawLine(x2, y2, x1, y2, colour);
  drawLine(x1, y2, x1, y1, colour);
}

void restoreBackgroundRect(int x1, int y1, int x2, int y2, int xShift, int backgroundColour) {
  if (x2 <= x1 || y2 <= y1) return;
  // Raised before the lookup, so a rectangle that starts above the picture is still restored from
  // row 0 down.
  y1 = std::max(y1, 0);
  const int screen = findVirtScreen(y1);
  if (screen < 0) return;
  if (screen == kMainScreen) {
    x1 += xShift;
    x2 += xShift;
  }
  const VirtualScreenState& v = virtualScreens();
  const VirtScreen& vs = v.screens[screen];
  const Area a{screen, std::clamp(x1, 0, kPictureWidth), std::clamp(x2, 0, kPictureWidth), y1 - vs.topline,
               std::min(y2 - vs.topline, static_cast<int>(vs.height))};
  if (a.right <= a.left || a.bottom <= a.top) return;
  markDirtyRect(screen, a.left, a.right - 1, a.top, a.bottom, kUsageObject);
  if (vs.hasBackBuffer && vraskState().currentRoom != 0) {
    copyArea(a, pixelsOf(screen), backOf(screen));
    if (screen == kMainScreen && v.textMaskActive) {
      // The text mask is addressed by absolute room strip, one byte per 8 columns.
      const Target mask = bufferOf(kZPlaneBuffer);
      // Clearing must stop where plane 1 begins, or at the buffer's end when no offset is set for
      // it.
      const uint32_t planeEnd = std::min<uint32_t>(mask.size, vraskState().room.zPlaneOffsets[1] != 0
                                                                  ? vraskState().room.zPlaneOffsets[1]
                                                                  : mask.size);
      // With xstart 40 and columns 8 to 16 the first strip is 48 / 8 = 6, and 8 / 4 + 2 = 4 bytes
      // are cleared, more than the one strip the rectangle covers.
      const size_t strip = (vs.xstart + a.left) / kStripWidth;
      const size_t bytes = static_cast<size_t>((a.right - a.left) / 4 + 2);
      for (int row = a.top; row < a.bottom && mask.data; ++row) {
        const size_t at = static_cast<size_t>(row) * kMaskPitch + strip;
        if (at >= planeEnd) break;
        std::memset(mask.data + at, 0, std::min(bytes, planeEnd - at));
      }
    }
  } else {
    fillArea(a, pixelsOf(screen), static_cast<uint8_t>(backgroundColour));
  }
}

}  // namespace vrask
