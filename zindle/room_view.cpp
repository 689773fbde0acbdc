/*
 * Unpacks a room's run-coded picture into background, mask and composed planes held in one heap
 * block, then copies the composed plane to the screen. ZindleRedrawColumns decodes as few columns
 * as the view's movement allows and paints object pictures over them; the light circle and the
 * actor restore then work by copying from background to composed. Two records per column tie the
 * steps together: columnFlags says what was drawn there, and changedTop and changedBottom say
 * which rows the screen still lacks. ZindleComposeScreen uses up those row ranges and empties
 * them. Decoding relies on the per-column start positions that ZindleIndexStrips stores when a
 * room is set.
 */
#include "zindle/room_view.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/byte_order.h"
#include "zindle/cursor.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/message_printer.h"
#include "zindle/objects.h"
#include "zindle/rooms.h"
#include "zindle/text_lines.h"
#include "zindle/zindle_state.h"

namespace zindle {

// Rounded corners of the light circle: 8 rows of the left word's 4 bytes and
// the right word's 4 bytes, top row first; the bottom rows use them upside down.
const uint8_t kLightCornerMasks[64] = {
    0x00, 0x00, 0x00, 0x0F, 0xF0, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x0F, 0xFF, 0xFF, 0xF0, 0x00, 0x00,  //
    0x00, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x00,  //
    0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,  //
    0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0,  //
    0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0,  //
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  //
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  //
};

namespace {

constexpr int kViewTop = 16;  // screen row of the view's first pixel row

// Red, green and blue for each of the 16 colours. Entry 6 is brown, so its green is halved to 85
// where the pattern of the others would give 170.
const uint8_t kEga[16][3] = {
    {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},   {170, 0, 0},     {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},  {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};

// In the dark the composed plane gets colour 0 while the background plane still gets the real
// colours, which is what lets the light circle reveal them later.
bool lit() { return (zs().scripts.vars[12] & 2) != 0; }

// Offsets count from the start of the block, header included. There is no null check here, so a
// caller must first know that the view block exists.
uint8_t* plane(int offset) { return ZindleViewBuffer() + offset; }

// Byte of room column c (visible), pixel row r, pixel pair k in a plane.
size_t planeByte(int r, int c, int k) { return 4u * (40u * r + c) + k; }

// Even pixels sit in the high nibble and odd ones in the low, and the neighbour's nibble is kept.
// Writing 9 into 0x35 gives 0x95 for an even pixel and 0x39 for an odd one.
void putNibble(uint8_t* p, size_t at, int pixel, uint8_t value) {
  if (pixel & 1) {
    p[at] = static_cast<uint8_t>((p[at] & 0xF0) | (value & 0x0F));
  } else {
    p[at] = static_cast<uint8_t>((p[at] & 0x0F) | (value << 4));
  }
}

// Colour runs over a block, every byte checked against its end.
struct Runs {
  const uint8_t* bytes;
  uint32_t limit;
  uint32_t at;
  // Pixels left in the current run. It needs 16 bits because a run can be 256 long, and it may
  // start above zero when decoding resumes in the middle of a run.
  uint16_t run;
  uint8_t colour;
  int room;
  const char* what;

  uint8_t Next() {
    if (at >= limit) ZindleDataError("room %d: %s run past the room", room, what);
    return bytes[at++];
  }
  // The next pixel's run byte: bit 7 copies the pixel to the left, else a raw colour.
  uint8_t Pixel() {
    // 0x35 gives three pixels of colour 5, 0x83 copies three pixels from the left, and 0x05
    // followed by 255 gives 255 pixels of colour 5. The copy mark 0x80 stays in colour for the
    // whole run, so callers test bit 7 on each pixel.
    if (run == 0) {
      const uint8_t b = Next();
      if (b & 0x80) {
        colour = 0x80;
        run = b & 0x7F;
      } else {
        colour = b & 0x0F;
        run = b >> 4;
      }
      if (run == 0) {
        run = Next();
        if (run == 0) run = 256;
      }
    }
    --run;
    return colour;
  }
};

// Reads mask bytes one at a time. Bit 7 of run stays set as the repeat mark while the low seven
// bits count down, so offset and run alone are enough to resume anywhere.
struct MaskRuns {
  const uint8_t* bytes;
  uint32_t limit;
  uint32_t at;
  uint8_t run;
  int room;
  const char* what;

  uint8_t Read(uint32_t offset) {
    if (offset >= limit) ZindleDataError("room %d: %s run past the room", room, what);
    return bytes[offset];
  }
  uint8_t Next() {
    // Loops because a header may hold a zero count: 0x00 is passed over alone, and 0x80 together
    // with the value byte behind it.
    while ((run & 0x7F) == 0) {
      run = Read(at++);
      if (run == 0x80) ++at;
    }
    if (run & 0x80) {
      const uint8_t value = Read(at);
      // The offset stays on the repeated value until its last use. With 0x83 0x0F, run goes 0x83,
      // 0x82, 0x81, 0x80 and 0x0F is returned three times before the offset moves on.
      if ((--run & 0x7F) == 0) ++at;
      return value;
    }
    --run;
    return Read(at++);
  }
};

// Equal top and bottom mean an empty range, which ZindleComposeScreen skips.
void resetChanged(int j) {
  ViewState& v = zs().view;
  v.changedTop[j] = 0;
  v.changedBottom[j] = 0;
}

}  // namespace

// Merges rows top up to but not including bottom into the range of view column j. Both ends are
// clamped to the room first, so they fit the byte fields; a column outside the view or an empty
// range is ignored.
void ZindleWidenChanged(int j, int top, int bottom) {
  ViewState& v = zs().view;
  if (j < 0 || j >= fmt::kViewColumns) return;
  if (top < 0) top = 0;
  if (bottom > fmt::kRoomRows) bottom = fmt::kRoomRows;
  if (top >= bottom) return;
  // An empty range is replaced, not merged. Merging rows 40 to 56 into the reset value 0, 0 would
  // give 0 to 56 and copy 40 rows for nothing.
  if (v.changedTop[j] >= v.changedBottom[j]) {
    v.changedTop[j] = static_cast<uint8_t>(top);
    v.changedBottom[j] = static_cast<uint8_t>(bottom);
    return;
  }
  if (top < v.changedTop[j]) v.changedTop[j] = static_cast<uint8_t>(top);
  if (bottom > v.changedBottom[j]) v.changedBottom[j] = static_cast<uint8_t>(bottom);
}

// Later calls find the table entry filled and return, so each room load can call this and the
// planes keep their contents.
void ZindleAllocViewBuffer() {
  ZindleState& s = zs();
  if (s.tables.strings[kViewBufferEntry] != 0) return;
  const uint32_t block = ZindleAllocOrPurge(kViewBufferSize);
  uint8_t* b = ZindleBlock(block);
  // Clears the planes but leaves the block header alone; two of its bytes are then set to the
  // block's kind and its table entry.
  std::memset(b + fmt::kRecordHeader, 0, ZindleBlockSize(block) - fmt::kRecordHeader);
  b[2] = kStringBlock;
  b[3] = kViewBufferEntry;
  s.tables.strings[kViewBufferEntry] = block;
}

// Looks the block up in the table on each call instead of keeping a pointer, because heap blocks
// can move when something is loaded.
uint8_t* ZindleViewBuffer() {
  const uint32_t block = zs().tables.strings[kViewBufferEntry];
  return block != 0 ? ZindleBlock(block) : nullptr;
}

// Decodes view column j, which is room column first + j, starting from the run state saved for
// that column, so none of the columns before it has to be walked. This overwrites object pictures
// and actors in the column, which must be drawn again afterwards.
void ZindleDecodeColumn(int j) {
  ZindleState& s = zs();
  ViewState& v = s.view;
  const int c = v.first + j;
  if (c < 0 || c >= s.room.columns || !ZindleViewBuffer()) return;
  // Marks the column as freshly decoded, which makes ZindleMarkActorColumns redraw any actor
  // standing in it.
  v.columnFlags[c] |= 0x80;
  ++v.decodedColumns;
  v.changedTop[j] = 0;
  v.changedBottom[j] = fmt::kRoomRows;
  const uint32_t block = ZindleRoomBlock();
  const ColumnDecoder& d = v.decoders[c];
  Runs runs{ZindleBlock(block), ZindleBlockSize(block), d.colourOffset, d.colourRun, d.colour, s.room.loaded,
            "background colour"};
  // Runs go down the pixel columns while the planes are stored by rows, so the eight pixel columns
  // are gathered here before they are packed.
  uint8_t pixels[8][fmt::kRoomRows];
  for (int px = 0; px < 8; ++px) {
    for (int r = 0; r < fmt::kRoomRows; ++r) {
      const uint8_t code = runs.Pixel();
      if (code & 0x80) {
        pixels[px][r] = px == 0 ? 0 : pixels[px - 1][r];  // nothing to the left inside this column: 0
      } else {
        // Remapping happens during decoding, so a changed remap entry shows in the background only
        // once the column is decoded again. Copied pixels take a value that is already remapped
        // and are not mapped twice.
        pixels[px][r] = s.room.remap[code];
      }
    }
  }
  uint8_t* background = plane(kBackgroundPlane);
  uint8_t* composed = plane(kComposedPlane);
  const bool light = lit();
  for (int r = 0; r < fmt::kRoomRows; ++r) {
    for (int k = 0; k < 4; ++k) {
      const uint8_t b = static_cast<uint8_t>((pixels[2 * k][r] << 4) | (pixels[2 * k + 1][r] & 0x0F));
      // The room column is used without subtracting first, though a plane row holds only 40
      // columns. Column 40 of row 0 is therefore byte 160, the same as column 0 of row 1. Any 40
      // neighbouring columns still get separate bytes, and after a one-column scroll the new
      // column takes the place of the one that left while the rest stay put.
      const size_t at = planeByte(r, c, k);
      background[at] = b;
      composed[at] = light ? b : 0;
    }
  }
  MaskRuns mask{ZindleBlock(block), ZindleBlockSize(block), d.maskOffset, d.maskRun, s.room.loaded, "background mask"};
  uint8_t* maskPlane = plane(kMaskPlane);
  // The mask has one byte per row for eight pixels, and its index wraps every 40 columns just as
  // the pixel planes do.
  for (int r = 0; r < fmt::kRoomRows; ++r) maskPlane[40 * r + c] = mask.Next();
}

// Compares the view's centre with the previous one and decodes only what came into view. Moving
// from 50 to 51 decodes one column; a jump from 51 to 20 decodes all 40.
void ZindleRedrawColumns() {
  ZindleState& s = zs();
  ViewState& v = s.view;
  RoomState& room = s.room;
  if (v.previousCentre != kForceRedraw && room.fullRedraw) {
    room.fullRedraw = false;
    // Mode 1 asks for every object in view, since the decoding below wipes the pictures off those
    // columns.
    v.objectRedrawMode = 1;
    for (int j = 0; j < fmt::kViewColumns; ++j) {
      if (v.columnFlags[v.first + j] & 0x80) ZindleDecodeColumn(j);
    }
  }
  if (v.centre == v.previousCentre + 1) {
    ZindleDecodeColumn(fmt::kViewColumns - 1);
    // Modes 0 and 255 limit the object pass to the right or left edge column. Mode 1 is kept if
    // already set, because it covers the edge column too.
    if (v.objectRedrawMode != 1) v.objectRedrawMode = 0;
  } else if (v.centre + 1 == v.previousCentre) {
    ZindleDecodeColumn(0);
    if (v.objectRedrawMode != 1) v.objectRedrawMode = 255;
  } else if (v.centre != v.previousCentre) {
    room.fullRedraw = false;
    v.objectRedrawMode = 1;
    for (int j = 0; j < fmt::kViewColumns; ++j) ZindleDecodeColumn(j);
  }
  // Objects come after decoding, which would otherwise paint the bare background over them.
  ZindleDrawObjectsInView();
}

// Paints one object's picture into all three planes. As it goes into the background plane too,
// ZindleRestoreUnderActors brings back the object and not the wall behind it. Objects count from
// 1.
void ZindleDrawObject(int index) {
  ZindleState& s = zs();
  ViewState& v = s.view;
  RoomState& room = s.room;
  if (index < 1 || index > room.objectCount || !ZindleViewBuffer()) return;
  const RoomObject& o = room.objects[index];
  const int top = o.row * 8;
  const int height = o.height * 8;
  for (int oc = 0; oc < o.width; ++oc) {
    const int c = o.column + oc;
    if (c >= fmt::kMaxColumns) break;
    // The flag is set even for columns outside the view and for objects without a picture, so
    // actors in front are redrawn in either case. Row ranges exist only for columns in view.
    v.columnFlags[c] |= 0x40;
    if (c >= v.first && c <= v.last) ZindleWidenChanged(c - v.first, top, top + height);
  }
  if (o.image == 0 || height == 0) return;
  const uint8_t* header = ZindleRoomBytes(o.image, fmt::kImageColourStream, "object picture");
  // The mask's position is stored relative to the start of the picture, not of the room block.
  const uint16_t maskAt = qon::LoadLE16(header);
  const uint32_t block = ZindleRoomBlock();
  Runs runs{ZindleBlock(block), ZindleBlockSize(block), o.image + static_cast<uint32_t>(fmt::kImageColourStream), 0, 0,
            room.loaded, "object picture colour"};
  MaskRuns mask{ZindleBlock(block), ZindleBlockSize(block), static_cast<uint32_t>(o.image) + maskAt, 0, room.loaded,
                "object picture mask"};
  uint8_t* background = plane(kBackgroundPlane);
  uint8_t* composed = plane(kComposedPlane);
  uint8_t* maskPlane = plane(kMaskPlane);
  const bool light = lit();
  // Holds the pixel column to the left and is carried through the whole picture, across room
  // columns. It starts as zeros, so a copy in the picture's first pixel column gives colour 0.
  uint8_t left[256] = {};
  uint8_t column[256];
  for (int oc = 0; oc < o.width; ++oc) {
    const int c = o.column + oc;
    const bool visible = c >= v.first && c <= v.last && c < room.columns;
    for (int px = 0; px < 8; ++px) {
      for (int r = 0; r < height; ++r) {
        // Every pixel is read from the runs, even for columns out of view or rows below the room.
        // Skipping one would shift all the pixels after it.
        const uint8_t code = runs.Pixel();
        column[r] = (code & 0x80) ? left[r] : room.remap[code];
        const int y = top + r;
        if (visible && y < fmt::kRoomRows) {
          const size_t at = planeByte(y, c, px / 2);
          putNibble(background, at, px, column[r]);
          putNibble(composed, at, px, light ? column[r] : 0);
        }
      }
      std::memcpy(left, column, height);
    }
  }
  for (int oc = 0; oc < o.width; ++oc) {
    const int c = o.column + oc;
    const bool visible = c >= v.first && c <= v.last && c < room.columns;
    for (int r = 0; r < height; ++r) {
      const uint8_t m = mask.Next();
      const int y = top + r;
      if (visible && y < fmt::kRoomRows) maskPlane[40 * y + c] = m;
    }
  }
}

// Draws the queued objects that overlap the view. Numbers that resolve to index 0 are passed over.
void ZindleDrawQueuedObjects() {
  ZindleState& s = zs();
  RoomState& room = s.room;
  for (int i = 0; i < room.drawQueueLength; ++i) {
    const int index = ZindleRoomObjectIndex(room.drawQueue[i]);
    if (index == 0) continue;
    const RoomObject& o = room.objects[index];
    if (o.column + o.width - 1 >= s.view.first && o.column <= s.view.last) ZindleDrawObject(index);
  }
  // Objects out of view are dropped from the queue as well; ZindleDrawObjectsInView picks them up
  // when their columns scroll in, if they are shown.
  room.drawQueueLength = 0;
}

void ZindleDrawObjectsInView() {
  ZindleState& s = zs();
  const ViewState& v = s.view;
  const RoomState& room = s.room;
  // Runs from the highest index down, so where pictures overlap the lowest index is painted last
  // and ends up on top.
  for (int i = room.objectCount; i >= 1; --i) {
    const RoomObject& o = room.objects[i];
    if (!(o.flags & 0x80) || !ZindleParentChainShown(i)) continue;
    const int left = o.column;
    const int right = o.column + o.width - 1;
    bool draw;
    if (v.objectRedrawMode == 0) {
      // After a step right only objects covering the new last column are drawn. With the view at 1
      // to 40, an object on columns 38 to 41 qualifies and one on 30 to 39 does not.
      draw = left <= v.last && right >= v.last;
    } else if (v.objectRedrawMode == 255) {
      draw = left <= v.first && right >= v.first;
    } else {
      draw = right >= v.first && left <= v.last;
    }
    if (draw) ZindleDrawObject(i);
  }
}

// Wipes actors that are about to be redrawn by copying the background plane over the rows they
// covered, or zeros in the dark. An actor with redraw at 0 keeps both its pixels and its column
// bits.
void ZindleRestoreUnderActors() {
  ZindleState& s = zs();
  ViewState& v = s.view;
  if (!ZindleViewBuffer()) return;
  const uint8_t* background = plane(kBackgroundPlane);
  uint8_t* composed = plane(kComposedPlane);
  const bool light = lit();
  for (int j = 0; j < fmt::kViewColumns; ++j) {
    const int c = v.first + j;
    // The low six bits stand for actor slots, one each. The two upper flags are dropped, so
    // ZindleMarkActorColumns sees only those set after this call.
    v.columnFlags[c] &= 0x3F;
    for (int k = 0; k < kActorSlots; ++k) {
      const uint8_t bit = static_cast<uint8_t>(1u << k);
      if (!(v.columnFlags[c] & bit)) continue;
      const ActorSlot& slot = s.actorSlots[k];
      if (slot.actor == kNoSlot) {
        v.columnFlags[c] &= static_cast<uint8_t>(~bit);  // a slot since left: nothing to restore
        continue;
      }
      if (slot.redraw == 0 || slot.drawnTop == 255) continue;
      v.columnFlags[c] &= static_cast<uint8_t>(~bit);
      const int bottom = slot.drawnBottom < fmt::kRoomRows ? slot.drawnBottom : fmt::kRoomRows;
      for (int r = slot.drawnTop; r < bottom; ++r) {
        for (int b = 0; b < 4; ++b) {
          const size_t at = planeByte(r, c, b);
          composed[at] = light ? background[at] : 0;
        }
      }
      // The full height is marked, not just the restored rows, so the actor's next position in
      // this column is copied as well.
      v.changedTop[j] = 0;
      v.changedBottom[j] = fmt::kRoomRows;
    }
  }
}

// An actor sharing a column with anything else that was drawn must be redrawn too. Flags 0x05 mark
// slots 0 and 2, 0x44 marks slot 2 because of the 0x40, and 0x04 alone marks nobody.
void ZindleMarkActorColumns() {
  ZindleState& s = zs();
  const ViewState& v = s.view;
  for (int j = 0; j < fmt::kViewColumns; ++j) {
    const uint8_t f = v.columnFlags[v.first + j];
    if (!(f & 0x3F)) continue;
    for (int k = 0; k < kActorSlots; ++k) {
      const uint8_t bit = static_cast<uint8_t>(1u << k);
      if ((f & bit) && (f & ~bit) != 0 && s.actorSlots[k].redraw == 0) s.actorSlots[k].redraw = 1;
    }
  }
}

void ZindleDrawLightCircle() {
  ZindleState& s = zs();
  ViewState& v = s.view;
  if (!ZindleViewBuffer()) return;
  uint8_t* composed = plane(kComposedPlane);
  const uint8_t* background = plane(kBackgroundPlane);
  // The old circle is blacked out before the new one is copied, since the two often overlap and
  // the other order would cut a hole in the new one.
  if (v.lightDrawn) {
    for (int r = v.lightTop; r < v.lightTop + v.lightRows; ++r) {
      for (int j = v.lightLeft; j < v.lightLeft + v.lightColumns; ++j) {
        std::memset(composed + planeByte(r, v.first + j, 0), 0, 4);
      }
    }
    for (int j = v.lightLeft; j < v.lightLeft + v.lightColumns; ++j) {
      ZindleWidenChanged(j, v.lightTop, v.lightTop + v.lightRows);
      v.columnFlags[v.first + j] |= 0x40;  // actors there are drawn again
    }
    v.lightDrawn = false;
  }
  const int w = v.lightWidth;
  const int h = v.lightHeight;
  if (w <= 0 || h <= 0 || w > fmt::kViewColumns || 8 * h > fmt::kRoomRows) return;
  // Centres the circle on the cursor, then clamps it so all of it stays in the view. Cursor column
  // 20 and row 54 with size 4 by 2 give left 20 - 2 = 18 and top 108 - 8 - 16 = 84, so rows 84 to
  // 99 are lit; the 16 is the screen space above the view.
  int left = s.input.cursorColumn - w / 2;
  if (left < 0) left = 0;
  if (left > fmt::kViewColumns - w) left = fmt::kViewColumns - w;
  int top = 2 * s.input.cursorRow - 4 * h - 16;
  if (top < 0) top = 0;
  if (top > fmt::kRoomRows - 8 * h) top = fmt::kRoomRows - 8 * h;
  const int rows = 8 * h;
  for (int r = top; r < top + rows; ++r) {
    for (int j = left; j < left + w; ++j) {
      const size_t at = planeByte(r, v.first + j, 0);
      std::memcpy(composed + at, background + at, 4);
    }
  }
  for (int i = 0; i < 8 && i < rows; ++i) {
    const uint8_t* masks = kLightCornerMasks + 8 * i;
    // One mask row serves the top and the bottom edge alike. A zero nibble blackens its pixel and
    // F keeps it, so in the outermost row only the eighth pixel of the left column survives.
    for (const int r : {top + i, top + rows - 1 - i}) {
      uint8_t* first = composed + planeByte(r, v.first + left, 0);
      uint8_t* last = composed + planeByte(r, v.first + left + w - 1, 0);
      for (int b = 0; b < 4; ++b) first[b] &= masks[b];
      for (int b = 0; b < 4; ++b) last[b] &= masks[4 + b];
    }
  }
  for (int j = left; j < left + w; ++j) {
    ZindleWidenChanged(j, top, top + rows);
    v.columnFlags[v.first + j] |= 0x40;
  }
  // The rectangle is remembered so that the next call can erase it.
  v.lightDrawn = true;
  v.lightLeft = left;
  v.lightTop = top;
  v.lightColumns = w;
  v.lightRows = rows;
}

// Copies the changed rows of one view column, splitting each byte into two screen pixels. Row 10
// of column 5 starts at (16 + 10) * 320 + 40 = 8360.
void ZindleBlitColumn(int j) {
  ZindleState& s = zs();
  const ViewState& v = s.view;
  const uint8_t* composed = plane(kComposedPlane);
  const int bottom = v.changedBottom[j] < fmt::kRoomRows ? v.changedBottom[j] : fmt::kRoomRows;
  for (int r = v.changedTop[j]; r < bottom; ++r) {
    const uint8_t* src = composed + planeByte(r, v.first + j, 0);
    uint8_t* dst = s.host.screen + (kViewTop + r) * kScreenWidth + 8 * j;
    for (int b = 0; b < 4; ++b) {
      dst[2 * b] = src[b] >> 4;
      dst[2 * b + 1] = src[b] & 0x0F;
    }
  }
}

namespace {

// One row of the view: 160 bytes of 4-bit pixel pairs into 320 palette
// indices, the high nibble first.
void expandViewRow(const uint8_t* src, uint8_t* dst) {
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi8(0x0F);
  for (int b = 0; b < 160; b += 16) {
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + b));
    // The shift works on 16-bit lanes and pulls bits in from the neighbouring byte; the mask
    // removes them.
    const __m128i left = _mm_and_si128(_mm_srli_epi16(pairs, 4), low);
    const __m128i right = _mm_and_si128(pairs, low);
    // Interleaving puts each high nibble before its low one. Sixteen bytes become 32 pixels, so
    // ten rounds fill the row exactly. Loads and stores are unaligned because the source moves in
    // steps of 4 bytes with the view.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * b), _mm_unpacklo_epi8(left, right));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * b + 16), _mm_unpackhi_epi8(left, right));
  }
#else
  for (int b = 0; b < 160; ++b) {
    dst[2 * b] = src[b] >> 4;
    dst[2 * b + 1] = src[b] & 0x0F;
  }
#endif
}

}  // namespace

void ZindleBlitView() {
  ZindleState& s = zs();
  // Starting at the first visible column and stepping 160 bytes a row follows the same wrapped
  // layout as planeByte.
  const uint8_t* src = plane(kComposedPlane) + 4u * s.view.first;
  uint8_t* dst = s.host.screen + kViewTop * kScreenWidth;
  for (int r = 0; r < fmt::kRoomRows; ++r) {
    expandViewRow(src, dst);
    src += 160;
    dst += kScreenWidth;
  }
}

// Brings the screen up to date. Copying single columns is enough only while the view stands still;
// after a move every screen pixel may differ, so the whole view is copied. The cursor is restored
// before any of this and animated after the text lines.
void ZindleComposeScreen() {
  ZindleState& s = zs();
  ViewState& v = s.view;
  ZindleRestoreUnderCursor();
  if (ZindleViewBuffer()) {
    if (v.centre == v.previousCentre) {
      for (int j = 0; j < fmt::kViewColumns; ++j) {
        if (v.changedTop[j] < v.changedBottom[j]) ZindleBlitColumn(j);
        resetChanged(j);
      }
    } else {
      ZindleBlitView();
      // The full copy already covered these rows, so their ranges are emptied as well.
      for (int j = 0; j < fmt::kViewColumns; ++j) resetChanged(j);
    }
  }
  ZindleDrawTextLines();
  ZindleAnimateCursor();
}

void ZindleBlitRect(const uint8_t* source, int width, int rows, int sourcePitch, int x, int y) {
  uint8_t* screen = zs().host.screen;
  // A block that sticks out sideways is refused whole, while rows above or below the screen are
  // just skipped: at y = -2, five rows put source rows 2 to 4 on screen rows 0 to 2.
  if (x < 0 || width <= 0 || x + width > kScreenWidth) return;
  for (int r = 0; r < rows; ++r) {
    const int row = y + r;
    if (row < 0 || row >= kScreenHeight) continue;
    std::memcpy(screen + row * kScreenWidth + x, source + r * sourcePitch, width);
  }
}

void ZindleSetPaletteEntry(int index, int red, int green, int blue) {
  if (index < 0 || index > 255) return;
  // Packs the colour as opaque alpha, red, green, blue, so 170, 85, 0 becomes 0xFFAA5500.
  zs().host.palette[index] = 0xFF000000u | (static_cast<uint32_t>(red & 255) << 16) |
                             (static_cast<uint32_t>(green & 255) << 8) | static_cast<uint32_t>(blue & 255);
}

void ZindleSetEgaPalette() {
  // Forgetting the previous centre makes the view count as moved, so it is copied in full.
  zs().view.previousCentre = kForceRedraw;
  for (int i = 0; i < 256; ++i) ZindleSetPaletteEntry(i, kEga[i % 16][0], kEga[i % 16][1], kEga[i % 16][2]);
}

void ZindleArmViewClear() {
  ZindleEndMessage();
  ZindleRestoreUnderCursor();
  ZindleDrawTextLines();
  zs().room.viewClearArmed = true;
}

void ZindleClearViewIfArmed() {
  ZindleState& s = zs();
  if (!s.room.viewClearArmed) return;
  // Disarmed first, so each arming clears the view at most once.
  s.room.viewClearArmed = false;
  ZindleEndMessage();
  ZindleDrawTextLines();
  if (uint8_t* composed = ZindleViewBuffer()) {
    // Clears 20480 bytes, 128 rows of 160, from the first visible column. The background and mask
    // planes keep the room.
    std::memset(composed + kComposedPlane + 4u * s.view.first, 0, 4u * 5120);
  }
}

}  // namespace zindle
