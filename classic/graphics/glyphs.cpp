/*
 * Finds a character's glyph in a charset block and draws it into the buffer of the screen that the
 * text position falls on. charsetBlock picks the block and its usable length, findGlyph checks
 * that the glyph lies whole inside it, and glyphPixel unpacks the pixels that drawChar writes.
 * drawChar also moves the caller's GlyphText on, so a message is printed by passing the same one
 * for character after character. On the main screen it keeps the shared text rectangle and text
 * mask up to date as well.
 */
#include "classic/graphics/glyphs.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_localization.h"
#include "runtime/byte_order.h"

namespace vrask {

namespace {

constexpr int kAtSign = 64;            // never drawn
constexpr uint32_t kDepthAt = format::kCharsetDepthAt;
constexpr uint32_t kGlyphTableAt = format::kCharsetGlyphTableAt;
constexpr int kPictureWidth = 320;

// bits points into the charset block itself, so a Glyph is good only while that block stays in
// place. When findGlyph returns false some fields may already be filled and must not be used.
struct Glyph {
  int width = 0, height = 0, xOffset = 0, yOffset = 0, depth = 0;
  const uint8_t* bits = nullptr;  // the packed pixels
};

// The charset block and its length: the language's replacement when there is
// one (its own stated length), else the resource.
const uint8_t* charsetBlock(int charset, uint32_t* size) {
  if (const uint8_t* replacement = classicCharsetBlock(charset)) {
    *size = qon::LoadBE32(replacement + 4);
    return replacement;
  }
  // The heap rounds blocks up: the block's own length says where its data ends.
  const uint8_t* block = getGlob(kResCharset, charset);
  *size = block ? getGlobSize(kResCharset, charset) : 0;
  // A block shorter than 8 bytes has no length field to read. The smaller of the two sizes wins,
  // so a stated length cannot reach past the heap block.
  if (*size >= 8) *size = std::min(*size, qon::LoadBE32(block + 4));
  return block;
}

// False when the character has no glyph or its glyph does not lie whole
// inside the block.
bool findGlyph(int charset, int c, Glyph* g) {
  uint32_t size = 0;
  const uint8_t* block = charsetBlock(charset, &size);
  const uint64_t entry = kGlyphTableAt + 4ull * static_cast<uint32_t>(c);
  if (!block || entry + 4 > size) return false;
  const uint32_t offset = qon::LoadLE32(block + entry);
  if (offset == 0) return false;
  // Offsets count from the depth byte, not from the start of the block. The sum is 64 bits wide so
  // that a huge offset fails the size check instead of wrapping round.
  const uint64_t at = kDepthAt + static_cast<uint64_t>(offset);
  if (at + 4 > size) return false;
  g->depth = block[kDepthAt];
  g->width = block[at];
  g->height = block[at + 1];
  g->xOffset = static_cast<int8_t>(block[at + 2]);
  g->yOffset = static_cast<int8_t>(block[at + 3]);
  if (g->depth < 1 || g->depth > 8) return false;
  // Rounded up to whole bytes: 3 x 2 pixels of 2 bits are 12 bits and take 2 bytes.
  const uint64_t bytes = (static_cast<uint64_t>(g->width) * g->height * g->depth + 7) / 8;
  if (at + 4 + bytes > size) return false;
  g->bits = block + at + 4;
  return true;
}

// Pixel n of a glyph: depth bits from bit n x depth, most significant first.
int glyphPixel(const Glyph& g, int n) {
  int value = 0;
  uint32_t bit = static_cast<uint32_t>(n) * g.depth;
  for (int i = 0; i < g.depth; ++i, ++bit) value = (value << 1) | ((g.bits[bit >> 3] >> (7 - (bit & 7))) & 1);
  return value;
}

}  // namespace

bool glyphMetrics(int charset, int c, int* width, int* xOffset) {
  Glyph g;
  if (c == kAtSign || !findGlyph(charset, c & 0xFF, &g)) return false;
  *width = g.width;
  *xOffset = g.xOffset;
  return true;
}

int charsetFontHeight(int charset) {
  uint32_t size = 0;
  const uint8_t* block = charsetBlock(charset, &size);
  return block && size > format::kCharsetFontHeightAt ? block[format::kCharsetFontHeightAt] : 0;
}

void drawChar(GlyphText& text, int c) {
  const int charsets = vraskState().resources.types[kResCharset].count;
  if (text.charset < 1 || text.charset > charsets - 1) fatalError("Printing with bad charset %d", text.charset);
  // The screen is chosen by the line's y before the glyph's own offset is added, so a glyph that
  // rises above its screen's top is clipped there and not moved to the screen above.
  const int screen = findVirtScreen(text.y);
  if (screen < 0 || c == kAtSign) return;
  Glyph g;
  if (!findGlyph(text.charset, c & 0xFF, &g)) return;
  if (text.firstCharOfMessage) {
    text.right = 0;
    text.bottom = 0;
  }
  text.x += text.ignoreXOffset ? 0 : g.xOffset;
  const int savedY = text.y;
  text.y += g.yOffset;
  const int x = text.x;
  const int y = text.y;
  // rightLimit is inclusive. A glyph 3 wide at x 11 ends at 14, which is past 12 + 1, so it is
  // skipped but still advances x to 14. firstCharOfMessage and ignoreXOffset stay set for the next
  // character.
  if (x + g.width > text.rightLimit + 1 || x < 0) {
    text.x += g.width;
    text.y = savedY;
    return;
  }
  text.ignoreXOffset = false;
  if (text.firstCharOfMessage) {
    text.left = x;
    text.top = y;
    text.firstCharOfMessage = false;
  } else {
    text.left = std::min(text.left, x);
    text.top = std::min(text.top, y);
  }
  VirtualScreenState& v = virtualScreens();
  const VirtScreen& vs = v.screens[screen];
  const int row = y - vs.topline;
  markDirtyRect(screen, x, x + g.width - 1, row, row + g.height, 0);
  if (screen == kMainScreen) {
    if (!text.drawToBackBuffer) v.textMaskActive = true;
    // The text rectangle that background and object strips test against, in
    // rows of the main screen.
    v.textLeft = text.left;
    v.textTop = text.top - vs.topline;
    // text.right and text.bottom take in this glyph only at the end of the function, so it is
    // added here.
    v.textRight = std::max(text.right, x + g.width);
    v.textBottom = std::max(text.bottom, y + g.height) - vs.topline;
  } else {
    // Cleared in the caller's GlyphText, so it stays off for the characters that follow as well.
    text.drawToBackBuffer = false;
  }
  static const int kPixelBuffers[kVirtScreenCount] = {kMainBuffer, kTextBuffer, kVerbBuffer, kOverlayBuffer};
  const int targetNumber = text.drawToBackBuffer ? kBackBuffer : kPixelBuffers[screen];
  uint8_t* target = getGlob(kResBuffer, targetNumber);
  const uint32_t targetSize = target ? getGlobSize(kResBuffer, targetNumber) : 0;
  uint8_t* mask = screen == kMainScreen && !text.noTextMask ? getGlob(kResBuffer, kZPlaneBuffer) : nullptr;
  const uint32_t maskSize = mask ? getGlobSize(kResBuffer, kZPlaneBuffer) : 0;
  const uint32_t maskEnd = std::min(maskSize, vraskState().room.zPlaneOffsets[1] != 0 ? vraskState().room.zPlaneOffsets[1] : maskSize);
  text.colours[1] = static_cast<uint8_t>(text.colour);
  const int lastColumn = std::min(x + g.width, kPictureWidth);
  // Without a target buffer nothing is drawn, yet the position and the message rectangle still
  // move on.
  for (int r = 0; r < g.height && target; ++r) {
    const int sy = row + r;
    if (sy >= vs.height) break;
    if (sy < 0) continue;
    for (int col = x; col < lastColumn; ++col) {
      const int value = glyphPixel(g, r * g.width + (col - x));
      if (value == 0 || value > 15) continue;
      const size_t at = static_cast<size_t>(sy) * kBufferPitch + vs.xstart + col;
      if (at >= targetSize) continue;
      target[at] = text.colours[value];
      if (mask) {
        // The mask counts strips from the room's left edge, hence firstStrip. Column 11 sets bit
        // 0x80 >> 3 = 0x10 of the byte for its strip.
        const size_t maskAt = static_cast<size_t>(sy) * kMaskPitch + col / kStripWidth + v.firstStrip;
        if (maskAt < maskEnd) mask[maskAt] |= static_cast<uint8_t>(0x80 >> (col & 7));
      }
    }
  }
  // The whole glyph box is copied up, transparent pixels included, so the main buffer shows the
  // background around the letter in place of what was there.
  if (text.drawToBackBuffer) {
    uint8_t* shown = getGlob(kResBuffer, kMainBuffer);
    const uint32_t shownSize = shown ? getGlobSize(kResBuffer, kMainBuffer) : 0;
    for (int r = std::max(row, 0); r < std::min(row + g.height, static_cast<int>(vs.height)) && target && shown; ++r) {
      const size_t at = static_cast<size_t>(r) * kBufferPitch + vs.xstart + x;
      const size_t length = static_cast<size_t>(lastColumn - x);
      if (at + length <= std::min(targetSize, shownSize)) std::memcpy(shown + at, target + at, length);
    }
  }
  text.x += g.width;
  text.right = std::max(text.right, x + g.width);
  text.bottom = std::max(text.bottom, y + g.height);
  // The y offset belongs to this glyph alone; left in place, it would add up along the line.
  text.y = savedY;
}

}  // namespace vrask
