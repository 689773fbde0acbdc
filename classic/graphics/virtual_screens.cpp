/*
 * Keeps the classic picture as four virtual screens whose pixels live in numbered heap buffers,
 * and moves image data from room resources to the host. Strips are decoded into the back buffer
 * and copied from there to the pixel buffer around any masked text, while screens without a back
 * buffer are decoded straight into their pixel buffer. Drawing widens the dirty rows kept for each
 * visible strip, and the upload merges those rows into rectangles and resets them. The usage
 * words, one per room strip, tell the background and actor steps what needs redrawing. Screens
 * must be initialised and the camera window set before anything is drawn.
 */
#include "classic/graphics/virtual_screens.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/talk_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/camera_ops.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/host/classic_screen.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: buffers, screens and dirty rows, image blocks, strip driver,
// background and actors, upload, copies and the text mask, shake.

namespace {

VirtScreen& screenAt(int screen) { return virtualScreens().screens[screen]; }

// Callers pass findVirtScreen's answer on; -1 (no screen) must draw nothing.
bool validScreen(int screen) { return screen >= 0 && screen < kVirtScreenCount; }

// A buffer's bytes and size; null when it is not in memory.
struct Buffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
};

// The address is looked up on each call because the heap may move a buffer. Use the result before
// anything else can allocate.
Buffer buffer(int number) {
  Buffer b;
  b.data = getGlob(kResBuffer, number);
  b.size = b.data ? getGlobSize(kResBuffer, number) : 0;
  return b;
}

// The table is indexed by screen number and has no check of its own, so callers validate the
// screen first.
int pixelBufferOf(int screen) {
  static const int kNumbers[kVirtScreenCount] = {kMainBuffer, kTextBuffer, kVerbBuffer, kOverlayBuffer};
  return kNumbers[screen];
}

// True when bytes [offset, offset + length) lie inside the buffer.
bool inside(const Buffer& b, uint64_t offset, uint64_t length) {
  // The sum is made in 64 bits so that a large offset cannot wrap round and pass the test.
  return b.data && offset + length <= b.size;
}

// The extent of a strip drawn at row top for rows rows and byte column column.
uint64_t stripEnd(int top, int rows, int column) {
  // This is an exclusive end offset: top 10, 5 rows and column 16 give 14 x 320 + 16 + 8 = 4504.
  // Only the last row counts, and a column beyond 320 pushes the end into the wrap bytes.
  return static_cast<uint64_t>(top + rows - 1) * kBufferPitch + column + kStripWidth;
}

// Bytes of one z-plane: a row of 40 mask bytes per room row plus the wrap.
uint32_t planeBytes() { return static_cast<uint32_t>(vraskState().room.height) * kMaskPitch + kMaskWrapBytes; }

// Planes in buffer 9: its size holds the room image's z-plane count + 1 planes.
int planeCount() {
  const uint32_t size = getGlobSize(kResBuffer, kZPlaneBuffer);
  const uint32_t bytes = planeBytes();
  // The division drops a partial plane at the end. The upper limit keeps every plane index inside
  // the planes array of drawStrips.
  return bytes == 0 ? 0 : std::min<int>(static_cast<int>(size / bytes), kMaxZPlaneBlocks + 1);
}

// An empty range is stored as top = height and bottom = 0, so the first widenDirty replaces both
// ends without a special case.
void makeClean(VirtScreen& vs) {
  for (int t = 0; t < kVisibleStrips; ++t) {
    vs.tdirty[t] = static_cast<uint8_t>(vs.height);
    vs.bdirty[t] = 0;
  }
}

// The range only ever grows: 10 to 20 followed by 5 to 12 gives 5 to 20. Rows are limited to the
// screen here, but t is not checked, so callers keep it within the visible strips.
void widenDirty(VirtScreen& vs, int t, int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, static_cast<int>(vs.height));
  if (top < vs.tdirty[t]) vs.tdirty[t] = static_cast<uint8_t>(top);
  if (bottom > vs.bdirty[t]) vs.bdirty[t] = static_cast<uint8_t>(bottom);
}

uint8_t* allocBuffer(int number, int size, uint8_t fill) {
  uint8_t* bytes = allocGlob(kResBuffer, number, size);
  std::memset(bytes, fill, static_cast<size_t>(size));
  return bytes;
}

}  // namespace

VirtualScreenState& virtualScreens() { return vraskState().virtualScreens; }

uint32_t* gfxUsageBits() { return virtualScreens().usageBits; }

void initVirtualScreens(int top, int bottom) {
  // Script values outside the picture would size buffers negatively.
  top = std::clamp(top, 0, kClassicHeight);
  // Limiting bottom by the already limited top keeps the main height at zero or more, even when
  // the two arrive in the wrong order.
  bottom = std::clamp(bottom, top, kClassicHeight);
  VirtualScreenState& v = virtualScreens();
  struct Layout {
    int topline, height, buffer;
    bool main;
  };
  // The three screens divide the picture without gaps: top 16 and bottom 160 give a main screen of
  // 144 rows at 16, a text area of 16 rows at 0 and a verb area of 40 rows at 160.
  const Layout layouts[3] = {{top, bottom - top, kMainBuffer, true},
                             {0, top, kTextBuffer, false},
                             {bottom, kClassicHeight - bottom, kVerbBuffer, false}};
  for (int screen = 0; screen < 3; ++screen) {
    const Layout& l = layouts[screen];
    VirtScreen& vs = v.screens[screen];
    vs = VirtScreen{};
    vs.topline = static_cast<uint16_t>(l.topline);
    vs.height = static_cast<uint16_t>(l.height);
    // The full 200 rows give 64,000 bytes, which still fits 16 bits. The wrap bytes are added only
    // when the buffer is allocated and are not part of this size.
    vs.size = static_cast<uint16_t>(l.height * kBufferPitch);
    if (l.main) {
      vs.hasBackBuffer = 1;
      vs.scrollable = 1;
      // The first strip survives from the earlier camera position, so the fresh record has to take
      // its window offset from it.
      vs.xstart = static_cast<uint16_t>(v.firstStrip * kStripWidth);
      allocBuffer(kMainBuffer, vs.size + kScreenWrapBytes, 0);
      allocBuffer(kBackBuffer, vs.size + kScreenWrapBytes, kBackBufferFill);
    } else {
      allocBuffer(l.buffer, vs.size, 0);
    }
    makeClean(vs);
  }
  VirtScreen& overlay = v.screens[kOverlayScreen];
  // The overlay shares its rows with the other screens and has its own buffer of 13 x 320 = 4160
  // bytes, independent of top and bottom. That is why an existing buffer 4 can be kept with its
  // contents.
  overlay = VirtScreen{};
  overlay.topline = 80;
  overlay.height = 13;
  overlay.size = static_cast<uint16_t>(overlay.height * kBufferPitch);
  makeClean(overlay);
  if (!isGlobLoaded(kResBuffer, kOverlayBuffer)) allocBuffer(kOverlayBuffer, kOverlayBufferBytes, 0);
  // The loop above left the main screen clean, so it is marked in full here to have the emptied
  // buffer uploaded.
  setScreenDirtyRows(kMainScreen, 0, v.screens[kMainScreen].height);
}

// Screens are tried in index order, so a row shared with the overlay goes to the earlier screen.
// When nothing matches, the current screen stays as it was.
int findVirtScreen(int y) {
  VirtualScreenState& v = virtualScreens();
  for (int screen = 0; screen < kVirtScreenCount; ++screen) {
    const VirtScreen& vs = v.screens[screen];
    if (vs.height != 0 && vs.topline <= y && y < vs.topline + vs.height) {
      v.current = screen;
      return screen;
    }
  }
  return -1;
}

void markDirtyRect(int screen, int left, int right, int top, int bottom, uint32_t usageBits) {
  if (!validScreen(screen)) return;
  VirtualScreenState& v = virtualScreens();
  VirtScreen& vs = v.screens[screen];
  if (top > vs.height || bottom < 0) return;
  // The right edge is inclusive: left 12 and right 30 touch strips 1 to 3.
  const int first = left / kStripWidth;
  const int last = right / kStripWidth;
  // Usage is recorded before the visibility test, so strips outside the window are flagged too.
  // With firstStrip 10, a rectangle starting at strip -2 sets bits from room strip 8 on.
  if (screen == kMainScreen && usageBits != 0) {
    uint32_t* usage = gfxUsageBits();
    for (int s = std::max(v.firstStrip + first, 0); s <= std::min(v.firstStrip + last, kRoomStripLimit - 1); ++s) {
      usage[s] |= usageBits;
    }
  }
  if (first > kVisibleStrips - 1 || last < 0) return;
  for (int t = std::max(first, 0); t <= std::min(last, kVisibleStrips - 1); ++t) widenDirty(vs, t, top, bottom);
}

// This overwrites the recorded ranges instead of widening them. Values are limited only to what a
// byte holds, and uploadRun later cuts the bottom to the screen height.
void setScreenDirtyRows(int screen, int top, int bottom) {
  if (!validScreen(screen)) return;
  VirtScreen& vs = screenAt(screen);
  for (int t = 0; t < kVisibleStrips; ++t) {
    vs.tdirty[t] = static_cast<uint8_t>(std::clamp(top, 0, 255));
    vs.bdirty[t] = static_cast<uint8_t>(std::clamp(bottom, 0, 255));
  }
}

void setVisibleStrips(int cameraX) {
  VirtualScreenState& v = virtualScreens();
  // A room narrower than the picture counts as 40 strips, which keeps the upper limit for
  // firstStrip from going below zero.
  const int roomStrips = std::clamp(vraskState().room.widthPixels / kStripWidth, kVisibleStrips, kRoomStripLimit);
  // In a 640 pixel room with the camera at 400, 50 - 20 = 30 lies within 0 to 40, so strips 30 to
  // 69 show and xstart becomes 240.
  v.firstStrip = std::clamp(cameraX / kStripWidth - 20, 0, roomStrips - kVisibleStrips);
  v.lastStrip = v.firstStrip + kVisibleStrips - 1;
  v.screens[kMainScreen].xstart = static_cast<uint16_t>(v.firstStrip * kStripWidth);
}

// ---------------------------------------------------------------------------
// Image blocks

namespace {

// A view into a resource that owns nothing, so it is valid only while that resource stays where it
// is.
struct Block {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

// The first child of block with the tag. The walk stops at a child whose
// length is below 8 or runs past the block, so it never reads outside it.
Block findChild(const uint8_t* block, uint32_t blockSize, uint32_t tag) {
  // The walk begins after the block's own 8-byte tag and length. Each child's length includes its
  // header, so adding it leads to the next child.
  uint32_t at = 8;
  while (at + 8 <= blockSize) {
    const uint32_t length = qon::LoadBE32(block + at + 4);
    // Comparing with the bytes left, rather than adding length to at, avoids overflow on a damaged
    // length.
    if (length < 8 || length > blockSize - at) return {};
    if (qon::LoadLE32(block + at) == tag) return {block + at, length};
    at += length;
  }
  return {};
}

// Strip k of an image's "SMAP": its bytes up to the block's end. The offset
// table ends where the first strip's data begins.
bool stripData(const Block& smap, int k, Block* out, bool* tableEnded) {
  *tableEnded = false;
  // Twelve bytes are the header plus one table entry, the least needed to read the first offset.
  if (smap.size < 12) {
    *tableEnded = true;
    return false;
  }
  // The first entry doubles as the end of the table. With 40 strips it is 8 + 160 = 168, so strip
  // 39 at entry 164 is accepted and strip 40 at entry 168 reports the table's end.
  const uint32_t tableEnd = std::min(qon::LoadLE32(smap.data + 8), smap.size);
  const uint64_t entry = 8 + 4ull * static_cast<uint64_t>(k);
  if (k < 0 || entry + 4 > tableEnd) {
    *tableEnded = true;
    return false;
  }
  const uint32_t offset = qon::LoadLE32(smap.data + entry);
  // An offset into the table or past the block means damage, not the end of the image. tableEnded
  // stays false so that drawStrips treats it as fatal.
  if (offset < tableEnd || offset >= smap.size) return false;
  *out = {smap.data + offset, smap.size - offset};
  return true;
}

// Strip k of a "ZP0n" block; false when the table or the offset lies outside it.
bool maskData(const Block& zp, int k, Block* out) {
  // Entries here are two bytes wide, and no table end is derived from the first one as is done for
  // the pixel strips.
  const uint64_t entry = 8 + 2ull * static_cast<uint64_t>(k);
  if (k < 0 || entry + 2 > zp.size) return false;
  const uint32_t offset = qon::LoadLE16(zp.data + entry);
  if (offset < 8 || offset >= zp.size) return false;
  *out = {zp.data + offset, zp.size - offset};
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Strip driver

void drawStrips(const uint8_t* image, uint32_t imageSize, int firstImageStrip, int count, bool isObject,
                const char* kindName, int number, const StripDestination& d) {
  if (!validScreen(d.screen)) return;
  VirtualScreenState& v = virtualScreens();
  v.current = d.screen;
  VirtScreen& vs = v.screens[d.screen];
  if (d.top + d.height > vs.height) {
    fatalError("%s %d strip drawn to %d below window bottom %d", kindName, number, d.top + d.height, vs.height);
  }
  if (d.height <= 0 || d.top < 0) return;
  const Block smap = findChild(image, imageSize, kTagSMAP);
  if (!smap.data) return;
  Block planes[kMaxZPlaneBlocks + 1];
  // Planes found in an image start at 1, because plane 0 holds the text mask. Entries without a
  // matching block stay null and are skipped in the loop.
  const int planesInUse = d.zPlanes ? planeCount() : 0;
  for (int i = 1; i < planesInUse; ++i) planes[i] = findChild(image, imageSize, zPlaneTag(i));

  const bool useBackBuffer = vs.hasBackBuffer && d.backBuffer;
  // These addresses serve the whole loop, so nothing called inside it may allocate.
  const Buffer pixels = buffer(pixelBufferOf(d.screen));
  const Buffer back = useBackBuffer ? buffer(kBackBuffer) : Buffer{};
  const Buffer masks = buffer(kZPlaneBuffer);  // plane 0 is the text mask
  const uint8_t transparent = static_cast<uint8_t>(vraskState().room.transparentColour);

  for (int k = 0; k < count; ++k) {
    const int strip = d.strip + k;
    const int imageStrip = firstImageStrip + k;
    // On a scrolling screen the dirty rows are indexed by window position and the buffers by room
    // strip: with firstStrip 30, room strip 35 is visible strip 5.
    const int t = vs.scrollable ? strip - v.firstStrip : strip;
    // Positions only increase, so the first one past the right edge ends the work, while one left
    // of the window is merely skipped because later strips may be visible.
    if (t >= kVisibleStrips) break;
    if (t < 0 || strip < 0 || strip >= kRoomStripLimit) continue;
    Block data;
    bool tableEnded = false;
    if (!stripData(smap, imageStrip, &data, &tableEnded)) {
      if (tableEnded) break;
      fatalError("%s %d strip %d lies outside its image", kindName, number, imageStrip);
    }
    const int column = strip * kStripWidth;
    const uint64_t end = stripEnd(d.top, d.height, column);
    const Buffer& target = useBackBuffer ? back : pixels;
    // With a back buffer both buffers must hold the strip, since the decoded pixels are copied on
    // to the second one below.
    if (!inside(target, 0, end) || (useBackBuffer && !inside(pixels, 0, end))) return;  // no buffer yet
    widenDirty(vs, t, d.top, d.top + d.height);
    uint8_t* dest = target.data + static_cast<size_t>(d.top) * kBufferPitch + column;
    bool stripIsTransparent = false;
    if (decodeStrip(data.data, data.size, dest, d.height, transparent, &stripIsTransparent) ==
        StripStatus::kTruncated) {
      fatalError("%s %d strip %d is truncated", kindName, number, imageStrip);
    }
    if (useBackBuffer) {
      uint8_t* shown = pixels.data + static_cast<size_t>(d.top) * kBufferPitch + column;
      const uint64_t maskAt = static_cast<uint64_t>(d.top) * kMaskPitch + strip;
      // The masked copy leaves text pixels standing in the shown buffer, while the back buffer has
      // already received the complete strip.
      if (textMaskHits(t * kStripWidth, d.top, t * kStripWidth + kStripWidth, d.top + d.height) &&
          inside(masks, maskAt, static_cast<uint64_t>(d.height - 1) * kMaskPitch + 1)) {
        copyBlockUnmasked(shown, dest, masks.data + maskAt, d.height);
      } else {
        copyBlock(shown, dest, kStripWidth, d.height);
      }
    }
    for (int i = 1; i < planesInUse; ++i) {
      if (!planes[i].data) continue;
      Block mask;
      if (!maskData(planes[i], imageStrip, &mask)) {
        fatalError("%s %d z-plane %d strip %d lies outside its image", kindName, number, i, imageStrip);
      }
      // Planes lie one after another: at room height 144 a plane takes 5960 bytes, so plane 2, row
      // 10, strip 3 is at 11920 + 400 + 3 = 12323.
      const uint64_t at = static_cast<uint64_t>(i) * planeBytes() + static_cast<uint64_t>(d.top) * kMaskPitch + strip;
      const uint64_t length = static_cast<uint64_t>(d.height - 1) * kMaskPitch + 1;
      // The strip must also end within its own plane, or a wide room's last rows would write into
      // the next one. A strip that does not fit is left out quietly.
      if (at + length > static_cast<uint64_t>(i + 1) * planeBytes() || !inside(masks, at, length)) continue;
      // The last argument relies on the pixel decoding above having set stripIsTransparent, and it
      // is true only for object images. Room strips pass false whatever the decoder reported.
      if (decodeZPlaneStrip(mask.data, mask.size, masks.data + at, d.height, stripIsTransparent && isObject) ==
          StripStatus::kTruncated) {
        fatalError("%s %d z-plane %d strip %d is truncated", kindName, number, i, imageStrip);
      }
    }
  }
}

void drawRoomStrips(int firstVisible, int count) {
  VirtualScreenState& v = virtualScreens();
  VraskState& state = vraskState();
  v.current = kMainScreen;
  // The argument counts from the window's left edge. Adding firstStrip gives the room strip, which
  // for the background is also the strip number within the image.
  const int strip = firstVisible + v.firstStrip;
  uint32_t* usage = gfxUsageBits();
  for (int s = std::max(strip, 0); s < std::min(strip + count, kRoomStripLimit); ++s) usage[s] |= kUsageBackground;
  const VirtScreen& vs = v.screens[kMainScreen];
  if (vs.height > state.room.height) fatalError("Screen Y size %d > Room height %d", vs.height, state.room.height);
  if (state.currentRoom == 0 || state.room.image == 0) return;
  const uint8_t* room = getGlob(kResRoom, resourceRoom());
  if (!room) return;
  // The smaller of the block's stated length and the resource size is used, so neither can lead
  // reads past the other.
  const uint32_t roomSize = std::min(qon::LoadBE32(room + 4), getGlobSize(kResRoom, resourceRoom()));
  const uint32_t at = state.room.image;
  if (at > roomSize || roomSize - at < 8) return;
  const uint32_t imageSize = qon::LoadBE32(room + at + 4);
  if (imageSize < 8 || imageSize > roomSize - at) return;
  StripDestination d;
  d.strip = strip;
  d.height = vs.height;
  drawStrips(room + at, imageSize, strip, count, false, "Room", state.currentRoom, d);
}

// ---------------------------------------------------------------------------
// Background and actors

void redrawBackground() {
  VirtualScreenState& v = virtualScreens();
  ScriptState& s = scriptState();
  const int camera = cameraX();
  // The text rectangle is in screen pixels while mask bytes are addressed by room strip, so the
  // two would no longer agree after a scroll. Talk is therefore stopped before any strip is drawn.
  if (camera != s.lastCameraX && v.textMaskActive) stopTalking();
  if (s.fullRedraw) {
    v.stripsFlagged = false;
    drawRoomStrips(0, kVisibleStrips);
    drawRoomObjects(0);
  } else if (v.stripsFlagged) {
    const uint32_t* usage = gfxUsageBits();
    for (int t = 0; t < kVisibleStrips; ++t) {
      if (usage[v.firstStrip + t] & kUsageBackground) drawRoomStrips(t, 1);
    }
  }
  // Buffers are addressed by room column, so a scroll of one strip leaves 39 strips valid and only
  // the newly exposed edge needs decoding. The window must already be set for the new camera
  // position.
  if (camera == s.lastCameraX + kStripWidth) {
    drawRoomStrips(kVisibleStrips - 1, 1);
    drawRoomObjects(2);
  } else if (camera + kStripWidth == s.lastCameraX) {
    drawRoomStrips(0, 1);
    drawRoomObjects(1);
  } else if (camera != s.lastCameraX) {
    // A camera move of any other distance redraws all visible strips.
    drawRoomStrips(0, kVisibleStrips);
    drawRoomObjects(0);
  } else {
    drawRoomObjects(0);
  }
  v.stripsFlagged = false;
}

// An actor needs redrawing where it shares a strip with something else. A word with bits 2 and 5
// marks both actors, as does the background or object flag beside an actor's bit, but bit 2 alone
// marks nothing.
void markActorsForRedraw() {
  const VirtualScreenState& v = virtualScreens();
  const uint32_t* usage = gfxUsageBits();
  for (int t = 0; t < kVisibleStrips; ++t) {
    const uint32_t word = usage[v.firstStrip + t];
    if ((word & kUsageActorBits) == 0) continue;
    for (int actor = 1; actor < kActorTableSize; ++actor) {
      // Bits 30 and 31 are flags, so actor numbers have to stay below 30.
      const uint32_t bit = 1u << actor;
      if ((word & bit) && (word & ~bit)) {
        ActorRecord& a = actorRecord(actor);
        a.needRedraw = true;
        a.needBgReset = true;
      }
    }
  }
}

void restoreActorBackgrounds() {
  VirtualScreenState& v = virtualScreens();
  VirtScreen& vs = v.screens[kMainScreen];
  uint32_t* usage = gfxUsageBits();
  const Buffer pixels = buffer(kMainBuffer);
  const Buffer back = buffer(kBackBuffer);
  const Buffer textMask = buffer(kZPlaneBuffer);
  for (int t = 0; t < kVisibleStrips; ++t) {
    const int strip = v.firstStrip + t;
    uint32_t& word = usage[strip];
    // The background and object flags last for one pass. They are dropped here, after
    // markActorsForRedraw has had its chance to read them.
    word &= ~(kUsageBackground | kUsageObject);
    for (int n = 0; n < kActorTableSize; ++n) {
      if (!(word & (1u << n))) continue;
      const ActorRecord& a = actorRecord(n);
      // An actor skipped here keeps its bit, so the strip still counts as used by it in the next
      // pass.
      if (a.top == 255 || !a.needBgReset) continue;
      word &= ~(1u << n);
      const int top = std::max(a.top, 0);
      const int bottom = std::min(a.bottom, static_cast<int>(vs.height));
      widenDirty(vs, t, top, bottom);
      if (bottom <= top) continue;
      const int column = strip * kStripWidth;
      const uint64_t end = stripEnd(top, bottom - top, column);
      if (!inside(pixels, 0, end) || !inside(back, 0, end)) continue;
      const size_t at = static_cast<size_t>(top) * kBufferPitch + column;
      const uint64_t maskAt = static_cast<uint64_t>(top) * kMaskPitch + strip;
      // Text lying over the actor must survive the restore, so the masked copy is chosen wherever
      // the strip meets the text rectangle.
      if (textMaskHits(t * kStripWidth, top, t * kStripWidth + kStripWidth, bottom) &&
          inside(textMask, maskAt, static_cast<uint64_t>(bottom - top - 1) * kMaskPitch + 1)) {
        copyBlockUnmasked(pixels.data + at, back.data + at, textMask.data + maskAt, bottom - top);
      } else {
        copyBlock(pixels.data + at, back.data + at, kStripWidth, bottom - top);
      }
    }
  }
  // The flags are cleared only after all strips are done. An actor usually spans several, and
  // clearing earlier would leave the later ones unrestored.
  for (int actor = 1; actor < kActorTableSize; ++actor) actorRecord(actor).needBgReset = false;
}

// ---------------------------------------------------------------------------
// Upload

namespace {

// Copies strips s0..s1, rows top..bottom of a screen to the host picture.
void uploadRun(int screen, int s0, int s1, int top, int bottom) {
  const VirtualScreenState& v = virtualScreens();
  const VirtScreen& vs = v.screens[screen];
  if (bottom <= top) return;
  if (top > vs.height) top = 0;
  bottom = std::min(bottom, static_cast<int>(vs.height));
  if (bottom <= top) return;
  const int xOffset = vs.scrollable ? v.firstStrip : 0;
  // The window offset applies to the source only: with firstStrip 30, strips 2 to 4 from row 10
  // start at byte 3200 + 256 = 3456, are 24 pixels wide and land at host column 16.
  const uint64_t at = static_cast<uint64_t>(top) * kBufferPitch + static_cast<uint64_t>(xOffset + s0) * kStripWidth;
  const int width = (s1 - s0 + 1) * kStripWidth;
  const Buffer pixels = buffer(pixelBufferOf(screen));
  if (!inside(pixels, at, static_cast<uint64_t>(bottom - top - 1) * kBufferPitch + width)) return;
  copyToClassicScreen(pixels.data + at, static_cast<int16_t>(width), static_cast<int16_t>(bottom - top),
                      kBufferPitch, static_cast<int16_t>(s0 * kStripWidth), static_cast<int16_t>(vs.topline + top));
}

}  // namespace

// Neighbouring strips whose row ranges overlap or touch are sent as one rectangle. Rows 10 to 20
// beside 15 to 30 become one run of 10 to 30, while a neighbour with 40 to 50 starts a new run.
void updateDirtyScreen(int screen) {
  if (!validScreen(screen)) return;
  VirtScreen& vs = screenAt(screen);
  if (vs.height == 0) return;
  int runStart = -1;
  int runTop = 0;
  int runBottom = 0;
  for (int t = 0; t < kVisibleStrips; ++t) {
    const int top = vs.tdirty[t];
    const int bottom = vs.bdirty[t];
    // The range is reset as soon as it is read, so each change is uploaded once.
    vs.tdirty[t] = static_cast<uint8_t>(vs.height);
    vs.bdirty[t] = 0;
    // A clean strip has bottom 0 and therefore always closes the run.
    if (runStart >= 0 && bottom != 0 && bottom >= runTop && top <= runBottom) {
      runTop = std::min(runTop, top);
      runBottom = std::max(runBottom, bottom);
      continue;
    }
    if (runStart >= 0) uploadRun(screen, runStart, t - 1, runTop, runBottom);
    runStart = -1;
    if (top < bottom) {
      runStart = t;
      runTop = top;
      runBottom = bottom;
    }
  }
  // A run that reaches the right edge has no following strip to close it, so it is sent here.
  if (runStart >= 0) uploadRun(screen, runStart, kVisibleStrips - 1, runTop, runBottom);
}

void updateScreen() {
  VirtualScreenState& v = virtualScreens();
  ScriptState& s = scriptState();
  // A value that differs from the camera position makes the comparison below fail, which forces
  // the full upload. shakeStep therefore has to run first.
  if (shakeStep()) s.lastCameraX = cameraX() - 1;
  updateDirtyScreen(kVerbScreen);
  // While the main screen is hidden its dirty rows stay recorded, whereas the verb area has
  // already been uploaded.
  if (!v.screenShown) return;
  if (cameraX() == s.lastCameraX) {
    updateDirtyScreen(kMainScreen);
    return;
  }
  VirtScreen& vs = v.screens[kMainScreen];
  // After a camera move every visible column shows different room pixels, so dirty rows say too
  // little and the whole window is sent.
  uploadRun(kMainScreen, 0, kVisibleStrips - 1, 0, vs.height);
  makeClean(vs);
}

// ---------------------------------------------------------------------------
// Copies and the text mask

void copyBlock(uint8_t* dst, const uint8_t* src, int width, int rows) {
  for (int row = 0; row < rows; ++row) {
    // memcpy needs areas that do not overlap, so source and destination have to be separate
    // buffers.
    std::memcpy(dst + static_cast<size_t>(row) * kBufferPitch, src + static_cast<size_t>(row) * kBufferPitch,
                static_cast<size_t>(width));
  }
}

void copyBlockUnmasked(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int rows) {
  for (int row = 0; row < rows; ++row) {
    uint8_t* d = dst + static_cast<size_t>(row) * kBufferPitch;
    const uint8_t* s = src + static_cast<size_t>(row) * kBufferPitch;
    const uint8_t bits = mask[static_cast<size_t>(row) * kMaskPitch];
    // A zero mask byte means no text in these eight pixels, so the row can be copied whole.
    if (bits == 0) {
      std::memcpy(d, s, kStripWidth);
      continue;
    }
    for (int x = 0; x < kStripWidth; ++x) {
      // With mask bits 0xC0 the two leftmost pixels keep their old value and the other six are
      // copied.
      if (!(bits & (0x80 >> x))) d[x] = s[x];
    }
  }
}

void clearTextMask() {
  const Buffer masks = buffer(kZPlaneBuffer);
  if (!masks.data) return;
  // Plane 0 comes first in the buffer, so clearing one plane's length, wrap bytes included, leaves
  // the image planes alone.
  std::memset(masks.data, 0, std::min(planeBytes(), masks.size));
}

// Edges are inclusive, so a strip that merely touches the rectangle counts as a hit. That costs
// only the slower copy, since the mask itself decides for each pixel.
bool textMaskHits(int left, int top, int right, int bottom) {
  const VirtualScreenState& v = virtualScreens();
  return v.textMaskActive && v.textRight >= left && v.textBottom >= top && bottom >= v.textTop &&
         right >= v.textLeft;
}

// ---------------------------------------------------------------------------
// Shake

void setShake(int on) {
  VirtualScreenState& v = virtualScreens();
  // shakeRequested is left alone here, so the script's wish is still known after the transition.
  if (on == -1) {
    v.shaking = false;
    return;
  }
  v.shakeRequested = on != 0;
  v.shaking = v.shakeRequested;
}

bool shakeStep() {
  static const int kPattern[8] = {2, 0, 3, -1, 0, -2, 1, -3};
  VirtualScreenState& v = virtualScreens();
  bool uploadAll = false;
  if (v.shaking) {
    ++v.shakeCounter;
    // The counter is raised first, so a fresh shake begins with entry 1 and gives 0, 3, -1 and so
    // on. The mask with 7 repeats the pattern after eight steps.
    v.shakeOffset = kPattern[v.shakeCounter & 7];
    uploadAll = true;
  } else if (v.wasShaking) {
    // One more pass follows the end of shaking, to return the offset to zero and upload the whole
    // picture at rest.
    v.shakeCounter = 0;
    v.shakeOffset = 0;
    uploadAll = true;
  }
  v.wasShaking = v.shaking;
  setShakeOffset(v.shakeOffset);
  return uploadAll;
}

}  // namespace vrask
