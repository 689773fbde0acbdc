/*
 * Draws an actor's limbs into the main screen buffer by decoding the costume's column-wise
 * run-length stream directly, with no intermediate image. drawActorCostume fills g_draw once per
 * actor and calls drawLimb in limb order; the order matters because the limbs' move offsets add up
 * in g_draw and shift the later ones. drawLimb works out the limb's rectangle, marks it dirty,
 * rejects what is off screen, then walks source columns and rows while testing the text mask and
 * one z-plane. The stream can only be read forwards, so pixels that are not wanted must still be
 * consumed.
 */
#include "classic/graphics/costume_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"

namespace vrask {

namespace {

constexpr int kScreenColumns = 320;

// Swaps the low eight bits end for end: 1 gives 128, 2 gives 64 and 3 gives 192.
constexpr uint8_t bitReversed(int value) {
  int result = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (value & (1 << bit)) result |= 0x80 >> bit;
  }
  return static_cast<uint8_t>(result);
}

// The limb being drawn: what drawActorCostume sets up for all of an actor's limbs.
struct DrawState {
  int actor = 0;
  CostumeDrawSetup setup;
  bool mirror = false;
  int moveX = 0;       // accumulated move offsets of the limbs drawn so far
  int moveY = 0;
};

// Shared by the limbs of one actor and replaced whole when its drawing starts, so one actor's
// moves do not carry over to the next.
DrawState g_draw;

// Reads the pixel stream one pixel at a time: colour in the high bits of a
// byte, run length in the low bits, run 0 = the length in the next byte.
class RunReader {
 public:
  RunReader(const CostumeData& costume, uint32_t at, int shift, int mask)
      : costume_(costume), at_(at), shift_(shift), mask_(mask) {}
  // A run may continue from the bottom of one column into the next, so left_ has to survive
  // between columns. With a 4-bit run field, 0x31 is one pixel of colour 3, and 0x30 0x14 is
  // twenty. The loop goes round again when the extra length byte is 0 too.
  int next() {
    while (left_ == 0) {
      const uint8_t byte = costume_.byteAt(at_++);
      colour_ = byte >> shift_;
      left_ = byte & mask_;
      if (left_ == 0) left_ = costume_.byteAt(at_++);
    }
    --left_;
    return colour_;
  }
  // Passes n pixels without drawing them (whole runs at a time).
  void skip(uint32_t n) {
    while (n > 0) {
      if (left_ == 0) {
        next();  // loads the next run and takes its first pixel
        --n;
        continue;
      }
      const uint32_t take = std::min<uint32_t>(n, static_cast<uint32_t>(left_));
      left_ -= static_cast<int>(take);
      n -= take;
    }
  }

 private:
  const CostumeData& costume_;
  uint32_t at_;
  int shift_;
  int mask_;
  int colour_ = 0;
  int left_ = 0;
};

int16_t signedWord(const CostumeData& c, uint32_t at) { return static_cast<int16_t>(c.wordAt(at)); }

// Offset of the pixel stream of the frame at `frame`.
uint32_t pixelStream(const CostumeData& c, uint32_t frame) {
  if (!c.sharedFrames()) return frame + 12;
  // With shared frames, a word after the six header words tells where the pixels are: 0xFFFF means
  // right behind it, otherwise its two bytes name the limb and image whose pixels are borrowed.
  // Size, offsets and moves still come from the borrowing frame.
  const uint16_t marker = c.wordAt(frame + 12);
  if (marker == 0xFFFF) return frame + 14;
  const int limb = c.byteAt(frame + 12);
  const int image = c.byteAt(frame + 13);
  if (limb >= kLimbCount) fatalError("Costume %d: shared frame names limb %d", c.number(), limb);
  return static_cast<uint32_t>(c.frameOffset(limb, image)) + 14;
}

// Counts the whole planes that fit in the buffer, text mask included; the division drops a partial
// plane at the end.
int planeCountInUse() {
  const uint32_t planeBytes = static_cast<uint32_t>(vraskState().room.height) * kMaskPitch + kMaskWrapBytes;
  return static_cast<int>(std::min<uint32_t>(getGlobSize(kResBuffer, kZPlaneBuffer) / planeBytes, kMaxZPlaneBlocks + 1));
}

// A 1-bit mask plane of buffer 9 over screen rows; null planes answer "clear".
struct MaskPlane {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // The leftmost pixel is the high bit. For x 10 and xstart 16 the column is 26: byte 3 of the
  // row, mask 0x20. A position past the plane's end reads as clear.
  bool bit(int x, int y, int xstart) const {
    if (!bytes) return false;
    const uint32_t column = static_cast<uint32_t>(x + xstart);
    const uint32_t at = static_cast<uint32_t>(y) * kMaskPitch + column / 8;
    return at < size && (bytes[at] & (0x80 >> (column & 7))) != 0;
  }
  // Tests whole bytes, so a bit just beside the rectangle counts too: true only means that the
  // per-pixel test is needed. `right` is inclusive, `bottom` is not.
  bool anyIn(int left, int top, int right, int bottom, int xstart) const {
    if (!bytes) return false;
    for (int y = top; y < bottom; ++y) {
      for (int strip = (left + xstart) / 8; strip <= (right + xstart) / 8; ++strip) {
        const uint32_t at = static_cast<uint32_t>(y) * kMaskPitch + static_cast<uint32_t>(strip);
        if (at < size && bytes[at] != 0) return true;
      }
    }
    return false;
  }
};

// Planes lie back to back, the text mask first. A plane number outside the buffer gives the null
// plane, which hides nothing.
MaskPlane maskPlane(int plane) {
  MaskPlane m;
  uint8_t* buffer = getGlob(kResBuffer, kZPlaneBuffer);
  if (!buffer || plane < 0 || plane >= planeCountInUse()) return m;
  const uint32_t planeBytes = static_cast<uint32_t>(vraskState().room.height) * kMaskPitch + kMaskWrapBytes;
  m.bytes = buffer + static_cast<uint32_t>(plane) * planeBytes;
  m.size = planeBytes;
  return m;
}

}  // namespace

int roomZPlaneCount() { return std::max(planeCountInUse() - 1, 0); }

// The upper half holds the bit-reversed values of 0 to 127, which spreads the surviving rows and
// columns evenly: at scale 64, indices 128, 132, 136 and so on are kept.
const uint8_t kScaleStepTable[256] = {
    255, 253, 125, 189, 61,  221, 93,  157, 29,  237, 109, 173, 45,  205, 77,  141,
    13,  245, 117, 181, 53,  213, 85,  149, 21,  229, 101, 165, 37,  197, 69,  133,
    5,   249, 121, 185, 57,  217, 89,  153, 25,  233, 105, 169, 41,  201, 73,  137,
    9,   241, 113, 177, 49,  209, 81,  145, 17,  225, 97,  161, 33,  193, 65,  129,
    1,   251, 123, 187, 59,  219, 91,  155, 27,  235, 107, 171, 43,  203, 75,  139,
    11,  243, 115, 179, 51,  211, 83,  147, 19,  227, 99,  163, 35,  195, 67,  131,
    3,   247, 119, 183, 55,  215, 87,  151, 23,  231, 103, 167, 39,  199, 71,  135,
    7,   239, 111, 175, 47,  207, 79,  143, 15,  223, 95,  159, 31,  191, 63,  127,
#define ZEM_REV4(n) bitReversed(n), bitReversed(n + 1), bitReversed(n + 2), bitReversed(n + 3)
#define ZEM_REV16(n) ZEM_REV4(n), ZEM_REV4(n + 4), ZEM_REV4(n + 8), ZEM_REV4(n + 12)
    ZEM_REV16(0), ZEM_REV16(16), ZEM_REV16(32), ZEM_REV16(48),
    ZEM_REV16(64), ZEM_REV16(80), ZEM_REV16(96), ZEM_REV16(112),
#undef ZEM_REV16
#undef ZEM_REV4
};

void drawActorCostume(int actor, const CostumeDrawSetup& setup) {
  if (actor < 1 || actor >= kActorTableSize) return;
  ActorRecord& a = actorRecord(actor);
  const CostumeData costume = CostumeData::of(actor, a.costume);
  const int room = vraskState().currentRoom;
  // Limbs the game's animations show where they should not, hidden while drawing.
  const uint16_t hidden = a.hiddenLimbs;
  if (room == 42 && a.costume == 229 && a.currentAnim == 17) a.hiddenLimbs |= 1u << 2;
  // Bit 15 of limbCurrent is the play-once flag and has to be masked off before comparing
  // positions; limb 3 is hidden while limb 1 is before the third command of its run.
  if (room == 19 && a.costume == 87 && a.currentAnim == 4 &&
      (a.limbCurrent[1] & 0x7FFF) < static_cast<uint32_t>(a.limbStart[1]) + 2) {
    a.hiddenLimbs |= 1u << 3;
  }
  if (a.needRedraw) {
    g_draw = DrawState{};
    g_draw.actor = actor;
    g_draw.setup = setup;
    g_draw.mirror = a.facing != 0 || costume.alwaysMirror();
    // Bottom 0 and top 255 form an empty extent that drawLimb widens with max and min; they stay
    // as they are when no limb reaches the screen.
    a.bottom = 0;
    a.needRedraw = false;
    a.top = 255;
    bool drawn = false;
    for (int limb = 0; limb < kLimbCount; ++limb) {
      const int result = drawLimb(actor, limb);
      if (result == kLimbClipped || result == kLimbWhole) drawn = true;
    }
    if (drawn) a.needRedraw = a.needBgReset = true;
  }
  a.hiddenLimbs = hidden;
}

int drawLimb(int actor, int limb) {
  ActorRecord& a = actorRecord(actor);
  const uint16_t current = a.limbCurrent[limb];
  if (current == kLimbOff || (a.hiddenLimbs & (1u << limb))) return kLimbNotShown;
  const CostumeData c = CostumeData::of(actor, a.costume);
  const int image = c.command(current & 0x7FFF) & 0x7F;
  // Returning here, before the moves are added, means that an off, hidden or empty limb does not
  // shift the later ones. A limb that is merely off screen still does.
  if (image == kCostumeNothing) return kLimbNotDrawn;
  const uint32_t frame = c.frameOffset(limb, image);
  const int width = c.wordAt(frame) & 0xFF;
  const int height = c.wordAt(frame + 2) & 0xFF;
  // The offsets are taken before this limb's own move is added, so the move affects only later
  // limbs. A positive vertical move goes up, hence the subtraction below.
  const int dx = signedWord(c, frame + 4) + g_draw.moveX;
  const int dy = signedWord(c, frame + 6) + g_draw.moveY;
  g_draw.moveX += signedWord(c, frame + 8);
  g_draw.moveY -= signedWord(c, frame + 10);
  const bool thirtyTwo = c.colours() == 32;
  RunReader pixels(c, pixelStream(c, frame), thirtyTwo ? 3 : 4, thirtyTwo ? 7 : 15);

  const bool mirror = g_draw.mirror;
  // Full size on both axes bypasses the table, whose entry of 255 would fail the "below the scale"
  // test even at scale 255.
  const bool scaled = a.scaleX != 255 || a.scaleY != 255;
  const int outStep = mirror ? 1 : -1;
  const int sx = g_draw.setup.screenX;
  const int sy = g_draw.setup.screenY;
  // Column and row walks: every column and row is kept at full size;
  // scaled, only those whose scale-step entry is below the scale.
  const int colIndex0 = mirror ? 128 - std::abs(dx) : 128 + std::abs(dx);
  const int colIndexStep = mirror ? 1 : -1;
  const int rowIndex0 = 128 - std::abs(dy);
  auto keptColumn = [&](int index) { return !scaled || kScaleStepTable[index & 0xFF] < a.scaleX; };
  auto keptRow = [&](int index) { return !scaled || kScaleStepTable[index & 0xFF] < a.scaleY; };
  int start = 0;
  int top = 0;
  int outWidth = width;
  int outHeight = height;
  if (!scaled) {
    start = mirror ? sx + dx : sx - dx;
    top = sy + dy;
  } else {
    start = sx;
    const int towards = (dx < 0 ? -1 : 1) * (mirror ? 1 : -1);
    for (int k = 0, index = colIndex0; k < std::abs(dx); ++k, index += colIndexStep) {
      if (keptColumn(index)) start += towards;
    }
    outWidth = 0;
    // At scale 128 with dx 0, an unmirrored limb four columns wide meets entries 0, 127, 63 and
    // 191, so three columns remain.
    for (int k = 0, index = colIndex0; k < width; ++k, index += colIndexStep) {
      if (keptColumn(index)) ++outWidth;
    }
    top = sy;
    for (int k = 0, index = rowIndex0; k < std::abs(dy); ++k, ++index) {
      if (keptRow(index)) top += dy < 0 ? -1 : 1;
    }
    outHeight = 0;
    for (int k = 0; k < height; ++k) {
      if (keptRow(rowIndex0 + k)) ++outHeight;
    }
  }
  // Unmirrored limbs grow leftwards from start: start 90 and width 2 cover columns 89 to 90. Both
  // edges are inclusive, while bottom is one past the last row.
  const int left = mirror ? start : start - outWidth + 1;
  const int right = mirror ? start + outWidth - 1 : start;
  const int bottom = top + outHeight;
  const VirtScreen& screen = virtualScreens().screens[kMainScreen];
  const int screenHeight = screen.height;
  markDirtyRect(kMainScreen, left, right, top, bottom, 1u << actor);
  if (top >= screenHeight || bottom <= 0 || left > kScreenColumns - 1 || right < 0 || outWidth == 0) {
    return kLimbNotDrawn;
  }
  const int result = (left < 0 || right > kScreenColumns - 1) ? kLimbClipped : kLimbWhole;
  a.top = std::min(a.top, std::max(top, 0));
  a.bottom = std::max(a.bottom, std::min(bottom, screenHeight));

  const int xstart = screen.xstart;
  const MaskPlane text = textMaskHits(left, top, right, bottom) ? maskPlane(0) : MaskPlane{};
  const int plane = g_draw.setup.zPlane;
  MaskPlane z = plane != 0 ? maskPlane(plane) : MaskPlane{};
  // When the z-plane has nothing set under the visible part, dropping it reduces the per-pixel
  // test to a null check.
  if (!z.anyIn(std::max(left, 0), std::max(top, 0), std::min(right, kScreenColumns - 1), std::min(bottom, screenHeight),
               xstart)) {
    z = MaskPlane{};
  }
  uint8_t* buffer = getGlob(kResBuffer, kMainBuffer);
  const uint32_t bufferSize = buffer ? getGlobSize(kResBuffer, kMainBuffer) : 0;
  // A dropped column is drawn and then overdrawn by the next kept one;
  // dropped columns after the last kept one would land outside the limb's
  // rectangle, where nothing restores them, so they are passed over.
  int lastKept = -1;
  for (int source = 0, index = colIndex0; source < width; ++source, index += colIndexStep) {
    if (keptColumn(index)) lastKept = source;
  }
  int column = start;
  int columnIndex = colIndex0;
  for (int source = 0; source < width; ++source, columnIndex += colIndexStep) {
    const bool keep = keptColumn(columnIndex);
    if (column < 0 || column > kScreenColumns - 1 || source > lastKept) {
      pixels.skip(static_cast<uint32_t>(height));  // off screen: passed in the stream, never decoded to pixels
    } else {
      int row = top;
      for (int r = 0; r < height; ++r) {
        const int colour = pixels.next();
        // The pixel has already been taken from the stream, so a dropped row only leaves the
        // output row where it is.
        if (!keptRow(rowIndex0 + r)) continue;
        if (colour != 0 && row >= 0 && row < screenHeight && !text.bit(column, row, xstart) &&
            !z.bit(column, row, xstart)) {
          // With no buffer the size is 0, so this check also prevents a write through a null
          // pointer.
          const uint32_t at = static_cast<uint32_t>(row) * kBufferPitch + static_cast<uint32_t>(xstart + column);
          if (at < bufferSize) buffer[at] = g_draw.setup.palette[colour];
        }
        ++row;
      }
    }
    if (keep) column += outStep;
  }
  return result;
}

}  // namespace vrask
