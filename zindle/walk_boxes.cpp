/*
 * Answers walking questions from the loaded room's box table: which open box lies nearest a point,
 * whether a box bars an actor, and which box comes next on a route. Lookups start from the room
 * state's box offset and fetch the bytes afresh, so no pointer is kept between calls. Box numbers
 * are checked against the count first; a missing box reads as depth 0 and flags 0, so it bars
 * nobody.
 */
#include "zindle/walk_boxes.h"

#include "zindle/fatal_error.h"
#include "zindle/rooms.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

const uint8_t* boxBytes(int box) {
  const int count = ZindleBoxCount();
  if (box < 0 || box >= count) return nullptr;
  // The 1 skips the count byte: box 2 starts 17 bytes into the table.
  return ZindleRoomBytes(zs().room.boxes + 1u + fmt::kBoxBytes * static_cast<uint32_t>(box), fmt::kBoxBytes, "walk box");
}

bool actorInRange(int actor) {
  const uint16_t* v = zs().scripts.vars;
  return actor >= v[42] && actor <= v[43];
}

int clampTo(int value, int low, int high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int absolute(int v) { return v < 0 ? -v : v; }

}  // namespace

int ZindleBoxCount() {
  const RoomState& room = zs().room;
  if (room.loaded == 0 || room.boxes == 0) return 0;
  return *ZindleRoomBytes(room.boxes, 1, "walk box count");
}

uint8_t ZindleBoxDepth(int box) {
  const uint8_t* b = boxBytes(box);
  return b ? b[fmt::kBoxDepth] : 0;
}

uint8_t ZindleBoxFlags(int box) {
  const uint8_t* b = boxBytes(box);
  return b ? b[fmt::kBoxFlags] : 0;
}

void ZindleSetBoxFlags(int box, uint8_t value) {
  if (const uint8_t* b = boxBytes(box)) const_cast<uint8_t*>(b)[fmt::kBoxFlags] = value;
}

// Bit 5 alone closes nothing: 0x80 closes the box to everyone, 0xA0 only to actors in the range.
bool ZindleBoxClosedFor(int box, int actor) {
  const uint8_t flags = ZindleBoxFlags(box);
  return (flags & 0x80) && (!(flags & 0x20) || actorInRange(actor));
}

bool ZindleBoxStopsWalk(int box, int actor) {
  const uint8_t flags = ZindleBoxFlags(box);
  return (flags & 0x40) && (!(flags & 0x20) || actorInRange(actor));
}

int ZindleBoxDistance(int box, int x, int y, uint8_t* nearX, uint8_t* nearY) {
  const uint8_t* b = boxBytes(box);
  if (!b) {
    *nearX = static_cast<uint8_t>(x);
    *nearY = static_cast<uint8_t>(y);
    return 0;
  }
  const int top = b[fmt::kBoxTopY];
  const int bottom = b[fmt::kBoxBottomY];
  int nx;
  int ny;
  if (y < top) {
    ny = top;
    nx = clampTo(x, b[fmt::kBoxTopLeft], b[fmt::kBoxTopRight]);
  } else if (y >= bottom) {
    ny = bottom;
    nx = clampTo(x, b[fmt::kBoxBottomLeft], b[fmt::kBoxBottomRight]);
  } else {
    // The edges at row y, by halving between the top and bottom edges.
    int lowY = top, highY = bottom;
    int lowL = b[fmt::kBoxTopLeft], highL = b[fmt::kBoxBottomLeft];
    int lowR = b[fmt::kBoxTopRight], highR = b[fmt::kBoxBottomRight];
    // Keeps lowY <= y < highY, so the low edges end up being those of row y. With top 100, bottom
    // 108 and a left edge going from 40 to 20, row 102 halves to 104 (left 30), then 102 (left
    // 35).
    while (lowY != y && highY - lowY > 1) {
      const int midY = (lowY + highY) / 2;
      const int midL = (lowL + highL) / 2;
      const int midR = (lowR + highR) / 2;
      if (y < midY) {
        highY = midY;
        highL = midL;
        highR = midR;
      } else {
        lowY = midY;
        lowL = midL;
        lowR = midR;
      }
    }
    ny = y;
    nx = clampTo(x, lowL, lowR);
  }
  *nearX = static_cast<uint8_t>(nx);
  *nearY = static_cast<uint8_t>(ny);
  const int dx = absolute(x - nx);
  // Four rows weigh as one x unit, so dx 6 and 20 rows give 6 + 5 / 2 = 8. Up to 3 rows outside
  // still count as 0.
  const int dy = (absolute(y - ny) / 4) & 63;
  return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

BoxPoint ZindleFitToBoxes(int x, int y, int actor) {
  BoxPoint best;
  best.x = static_cast<uint8_t>(x);
  best.y = static_cast<uint8_t>(y);
  int bestDistance = -1;
  for (int box = ZindleBoxCount() - 1; box >= 0; --box) {
    if (ZindleBoxClosedFor(box, actor)) continue;
    uint8_t nx = 0, ny = 0;
    const int distance = ZindleBoxDistance(box, x, y, &nx, &ny);
    // Strictly less, so a tie keeps the higher-numbered box. With no open box, the result stays
    // kNoBox at the given point.
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = BoxPoint{static_cast<uint8_t>(box), nx, ny};
    }
    if (distance == 0) break;
  }
  return best;
}

int ZindleNextBox(int from, int to) {
  const RoomState& room = zs().room;
  const int count = ZindleBoxCount();
  if (from < 0 || from >= count || to < 0 || to >= count) return kNoBox;
  const uint32_t rows = room.boxes + 1u + fmt::kBoxBytes * static_cast<uint32_t>(count);
  const uint8_t rowStart = *ZindleRoomBytes(rows + from, 1, "box matrix row");
  // The matrix follows the row-start bytes, hence the added count. Entries not below the count,
  // 255 included, mean no route.
  const uint8_t next = *ZindleRoomBytes(rows + count + rowStart + to, 1, "box matrix entry");
  return next < count ? next : kNoBox;
}

}  // namespace zindle
