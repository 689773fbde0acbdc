/*
 * Carries out the cursor commands, which change the shared cursor state and, apart from
 * setCursorHotspot, finish with an upload to the host. A new picture comes from screen pixels,
 * from an object's ready-coded block, or from an object's strips, which are drawn on the main
 * screen, encoded and covered up again. setCursorTransparentColour, setCursorFromScreen and
 * setCursorFromObject hold imageState at 0 while they work and set it to 4 or 3 only after the
 * upload.
 */
#include "classic/graphics/cursor_ops.h"

#include <algorithm>
#include <cstring>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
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
using format::kTagCDHD;
using format::kTagIMHD;
using format::kTagIM01;
using format::kTagOBCD;
using format::kTagOBIM;
using format::kTagBOMP;
constexpr uint32_t kBompSkip = 18;

uint32_t blockSize(const uint8_t* chunk) { return qon::LoadBE32(chunk + 4); }

// The child's header field at offset, or 0 when the child is shorter.
int headerField(const uint8_t* parent, uint32_t tag, uint32_t offset) {
  const uint8_t* header = findChunkB(tag, parent);
  // Both bytes of the field must lie inside the child: a field at offset 12 needs a block of at
  // least 14 bytes.
  if (!header || blockSize(header) < offset + 2) return -1;
  return qon::LoadLE16(header + offset);
}

// Offset inside the room of the first of count blocks of tag whose header
// names the object, or 0 after count blocks.
uint32_t findObjectBlock(const uint8_t* room, uint32_t tag, uint32_t headerTag, int count, int object,
                         const char* shortText, int roomNumber) {
  for (int i = 0; i < count; ++i) {
    // Passing the room starts the search and nullptr carries on from the last hit, so no other
    // findChunk call may come between two passes.
    const uint8_t* chunk = findChunk(tag, i == 0 ? room : nullptr);
    if (!chunk) fatalError(shortText, roomNumber);
    if (headerField(chunk, headerTag, 8) == object) return static_cast<uint32_t>(chunk - room);
  }
  // 0 cannot be mistaken for a hit, since the room block's own header lies at that offset.
  return 0;
}

// Draws the object's strips into the top-left of the main screen over colour
// 255, encodes that area and puts the picture under it back.
void renderObjectCursor(int resource, uint32_t imageOffset, uint32_t imageSize, int strips, int rows) {
  VirtScreen& vs = virtualScreens().screens[kMainScreen];
  const int width = strips * 8;
  const int height = rows * 8;
  if (width > kCursorMaxWidth) fatalError("Cursor Too Wide");
  if (height > vs.height) fatalError("Cursor image of %d rows is taller than the screen", height);
  uint8_t* pixels = getGlob(kResBuffer, kMainBuffer);
  // Asks for all the rows plus the scroll: 8 rows at xstart 16 need 8 * 320 + 16 = 2,576 bytes.
  if (!pixels || static_cast<uint64_t>(height) * kClassicWidth + vs.xstart > getGlobSize(kResBuffer, kMainBuffer)) {
    fatalError("Cursor image has no screen to be drawn on");
  }
  // Pixels the strips leave undrawn must come out clear rather than show the room behind them.
  for (int y = 0; y < height; ++y) std::memset(pixels + y * kClassicWidth + vs.xstart, kCursorClear, static_cast<size_t>(width));
  StripDestination d;
  d.screen = kMainScreen;
  d.strip = virtualScreens().firstStrip;
  d.top = 0;
  d.height = height;
  d.zPlanes = false;
  // The back buffer has to keep the screen's own picture, as it is the source for the repair at
  // the end.
  d.backBuffer = false;
  drawStrips(getGlob(kResRoom, resource) + imageOffset, imageSize, 0, strips, true, "Cursor", -1, d);
  // Fetched again after drawing, so the code does not depend on the buffer having stayed in place.
  pixels = getGlob(kResBuffer, kMainBuffer);
  encodeCursor(pixels + vs.xstart, width, height);
  const uint8_t* back = getGlob(kResBuffer, kBackBuffer);
  if (back && static_cast<uint64_t>(height) * kClassicWidth + vs.xstart <= getGlobSize(kResBuffer, kBackBuffer)) {
    copyBlock(pixels + vs.xstart, back + vs.xstart, width, height);
  }
}

}  // namespace

void initCursor() {
  CursorState& c = cursorState();
  size_t size = 0;
  const uint8_t* crosshair = builtInCursor(&size);
  // The crosshair is copied into the stored data, not just switched on with builtIn, so that
  // setCursorTransparentColour can edit it.
  std::memset(c.data, 0, sizeof(c.data));
  std::memcpy(c.data, crosshair, size);
  c.builtIn = false;
  c.hotspotX = 8;
  c.hotspotY = 7;
  c.width = 16;
  c.height = 16;
  // The engine's mouse position and the host's are set together so that they agree from the start.
  inputState().mouseX = 104;
  inputState().mouseY = 56;
  hostSetMousePos(104, 56);
  uploadCursor();
}

void setCursorHotspot(int x, int y) {
  CursorState& c = cursorState();
  // Cut to 16 bits, so -1 would be stored as 65535.
  c.hotspotX = static_cast<uint16_t>(x);
  c.hotspotY = static_cast<uint16_t>(y);
}

void setCursorTransparentColour(int colour) {
  CursorState& c = cursorState();
  c.imageState = 0;
  // Walks the stored rows; a damaged row count ends the walk at the buffer's end.
  size_t at = 0;
  for (int row = 0; row < c.height && at + 2 <= sizeof(c.data); ++row) {
    // The count leaves out its own two bytes: a first row of 2, 0, 31, 44 ends at 0 + 2 + 2 = 4.
    const size_t rowEnd = std::min(sizeof(c.data), at + 2 + qon::LoadLE16(c.data + at));
    at += 2;
    while (at < rowEnd) {
      const uint8_t control = c.data[at++];
      // An odd control byte is a run with one colour byte behind it; an even one is followed by
      // control / 2 + 1 literals, so 6 means four.
      const size_t count = (control & 1) ? 1 : static_cast<size_t>(control / 2 + 1);
      for (size_t i = 0; i < count && at < rowEnd; ++i, ++at) {
        // Only colour bytes change, not counts or control bytes, so the code keeps its length and
        // can be edited in place.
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
  // A row that belongs to no screen is not fatal: pixels stays null and the whole picture comes
  // out clear.
  const VirtScreen* vs = screen >= 0 ? &virtualScreens().screens[screen] : nullptr;
  const int buffer = screen + 1;  // screens 0-3 draw into buffers 1-4
  const uint8_t* pixels = vs && isGlobLoaded(kResBuffer, buffer) ? getGlob(kResBuffer, buffer) : nullptr;
  const uint64_t size = pixels ? getGlobSize(kResBuffer, buffer) : 0;
  // Turns the screen row into a buffer row: y = 36 on a screen whose topline is 16 gives 20.
  const int top = vs ? y - vs->topline : 0;
  // Pixels outside the screen's buffer come out clear.
  auto pixel = [&](int px, int py) -> uint8_t {
    const int64_t row = top + py;
    const int64_t column = static_cast<int64_t>(x) + px;
    // Without the column test, column 320 of row 20 would read column 0 of row 21. Rows past the
    // buffer's end are caught by the size test below.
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

void setCursorFromObject(int object, int room) {
  CursorState& c = cursorState();
  c.imageState = 0;
  // An object whose location is 1 is looked up in the current room, whatever room the caller
  // passed.
  if (objectLocation(object) == 1) room = vraskState().currentRoom;
  const int resource = roomResourceOf(room);
  ensureLoaded(kResRoom, resource);
  const uint8_t* block = getGlob(kResRoom, resource);
  if (!block) fatalError("Room %d is not in the data files", room);
  const int count = headerField(block, format::kTagRMHD, 12);
  // A missing room header gives -1, which is refused here and reported as 0 objects.
  if (count <= 0 || count > roomObjectCapacity()) {
    fatalError("Invalid object (%d) when %d objects in room %d", object, count < 0 ? 0 : count, room);
  }
  const uint32_t code =
      findObjectBlock(block, kTagOBCD, kTagCDHD, count, object, "Not enough cursor code blocks in room %d", room);
  if (code == 0) fatalError("Object %d code not found in room %d", object, room);
  // The header holds pixels and drawing works in units of 8: 16 x 8 becomes 2 strips and 1 row. A
  // remainder is dropped, so a width of 20 gives a 16-pixel cursor.
  const int strips = headerField(block + code, kTagCDHD, 14) / 8;
  const int rows = headerField(block + code, kTagCDHD, 16) / 8;
  if (strips < 0 || rows < 0) fatalError("Object %d code header is damaged in room %d", object, room);
  const uint32_t image =
      findObjectBlock(block, kTagOBIM, kTagIMHD, count, object, "Not enough image blocks in room %d", room);
  if (image == 0) fatalError("Cursor Image %d not found in room %d", object, room);
  const uint8_t* obim = block + image;
  const uint32_t obimSize = blockSize(obim);
  const int hotspotX = headerField(obim, kTagIMHD, 26);
  const int hotspotY = headerField(obim, kTagIMHD, 28);
  // This limit also protects the copy into c.data below, which takes no more than obimSize bytes.
  if (obimSize > kCursorDataBytes) fatalError("Cursor Holder Array overflow %d", static_cast<int>(obimSize));
  // A hotspot field that is missing reads as -1 and is stored as 0.
  c.hotspotX = static_cast<uint16_t>(hotspotX < 0 ? 0 : hotspotX);
  c.hotspotY = static_cast<uint16_t>(hotspotY < 0 ? 0 : hotspotY);
  const uint8_t* im01 = findChunkB(kTagIM01, obim);
  if (!im01) fatalError("Cursor Image %d has no picture in room %d", object, room);
  const uint8_t* bomp = findChunkB(kTagBOMP, im01);
  if (bomp) {
    // The picture is already coded: copied as it is, never past its own block.
    const uint64_t inRoom = getGlobSize(kResRoom, resource) - static_cast<uint64_t>(bomp - block);
    const uint64_t size = std::min<uint64_t>(blockSize(bomp), inRoom);
    // A block of 50 bytes leaves 32 of picture; one of 18 or fewer leaves none, and the
    // subtraction must not wrap below zero.
    const uint32_t available = size > kBompSkip ? static_cast<uint32_t>(size - kBompSkip) : 0;
    std::memset(c.data, 0, sizeof(c.data));
    std::memcpy(c.data, bomp + kBompSkip, std::min(available, obimSize));
  } else {
    // Passes the picture's offset instead of its address, so the room block is looked up again at
    // the moment of drawing.
    renderObjectCursor(resource, static_cast<uint32_t>(im01 - block), blockSize(im01), strips, rows);
  }
  c.builtIn = false;
  c.width = static_cast<uint16_t>(strips * 8);
  c.height = static_cast<uint16_t>(rows * 8);
  uploadCursor();
  c.imageState = kStateSet;
}

// Only hotspot and size are saved, as the picture's data is not touched while the crosshair shows;
// each call needs its restoreCursor before the next one.
void useDefaultCursor() { saveAndDefaultCursor(); }
void restoreCursor() { restoreSavedCursor(); }

}  // namespace vrask
