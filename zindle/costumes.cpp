/*
 * Turns animation numbers into running limb states and paints them into the composed plane.
 * ZindleSetAnimation fills a slot's limbs from its costume block and asks for two redraws.
 * ZindleDrawActors sorts the slots and passes the visible ones to ZindleDrawActor, which uses up
 * one redraw, steps and draws the limbs, and reports the touched rows of each column. A limb that
 * moved on earns the slot another redraw, so a running animation keeps itself drawn and a finished
 * one comes to rest.
 */
#include "zindle/costumes.h"

#include "runtime/byte_order.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/room_view.h"
#include "zindle/zindle_state.h"

namespace zindle {

namespace {

constexpr uint16_t kStopped = 255;
constexpr uint16_t kPlayOnce = 0x8000;

// A costume block with every read checked against its size.
struct Costume {
  int number;
  const uint8_t* bytes;
  uint32_t size;

  uint8_t Byte(uint32_t at) const {
    if (at >= size) ZindleDataError("costume %d: byte %u outside its %u bytes", number, at, size);
    return bytes[at];
  }
  // Low byte first; both bytes pass the size check.
  uint16_t Word(uint32_t at) const { return static_cast<uint16_t>(Byte(at) | (Byte(at + 1) << 8)); }
};

bool costumeOf(int actor, Costume* out) {
  ZindleState& s = zs();
  const int number = s.actors[actor].costume;
  if (number < 1 || number > fmt::kMaxCostume) return false;
  const uint32_t block = s.tables.costumes[number];
  if (block == 0) return false;
  *out = Costume{number, ZindleBlock(block), ZindleBlockSize(block)};
  return true;
}

// Reads animation a's definition into the slot's limbs; only into `onlyLimb` when it is 0-15.
void readDefinition(const Costume& costume, ActorSlot& slot, int a, int onlyLimb) {
  const uint16_t at = costume.Word(fmt::kCostAnimations + 2u * a);
  if (at == 0) return;
  // Bit 15 stands for limb 0, bit 14 for limb 1 and so on; only limbs with their bit set have an
  // entry after the mask.
  const uint16_t mask = costume.Word(at);
  uint32_t p = at + 2u;
  for (int l = 0; l < fmt::kLimbs; ++l) {
    if (!(mask & (0x8000u >> l))) continue;
    const uint8_t start = costume.Byte(p++);
    Limb limb;
    limb.animation = static_cast<uint8_t>(a);
    if (start == 255) {
      limb.start = 255;
      limb.end = 0;
      limb.current = kStopped;
    } else {
      const uint8_t length = costume.Byte(p++);
      limb.start = start;
      // Positions wrap at 128: start 120 with length byte 0x8A gives end 2, and bit 7 of the
      // length makes it play once.
      limb.end = static_cast<uint8_t>((start + (length & 0x7F)) & 0x7F);
      limb.current = static_cast<uint16_t>(start | ((length & 0x80) ? kPlayOnce : 0));
    }
    // Entries of unwanted limbs are still read above, because an entry takes one or two bytes and
    // p must step past it.
    if (onlyLimb < 0 || onlyLimb == l) slot.limbs[l] = limb;
  }
}

struct DrawContext {
  ZindleState* s;
  ActorSlot* slot;
  int slotIndex;
  const Actor* actor;
  Costume costume;
  bool remap;
  bool mirror;
  uint8_t remapToZero;
  int column;   // screen column of the actor
  int row;      // screen row of its feet
  int moveX = 0;
  int moveY = 0;
  bool advanced = false;
  uint8_t* composed;
  const uint8_t* mask;
  uint8_t colTop[fmt::kViewColumns];
  uint8_t colBottom[fmt::kViewColumns];
};

// Without remap the actor is a silhouette in 8, with code 12 as 0. With remap a table entry holds
// two colours: 0x37 gives 3 at even x and 7 at odd x.
uint8_t pixelColour(const DrawContext& d, uint8_t code, int x) {
  if (!d.remap) return code == 12 ? 0 : 8;
  if (code == d.remapToZero) return 0;
  if (code == 12) return 12;
  const uint8_t both = d.actor->remap[code & 15];
  return (x & 1) ? (both & 0x0F) : (both >> 4);
}

void plot(DrawContext& d, int x, int y, uint8_t code) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= fmt::kRoomRows) return;
  const int j = x >> 3;
  // Addresses use the room column, so a pixel of the room keeps its place in both planes while the
  // view scrolls. At x = 13, j is 1, the mask bit is 0x04 and the pixel is the low nibble of the
  // column's third byte.
  const int c = d.s->view.first + j;
  if (d.slot->depth != 0 && (d.mask[40 * y + c] & (0x80 >> (x & 7)))) return;
  uint8_t& byte = d.composed[4u * (40u * y + c) + ((x & 7) >> 1)];
  const uint8_t colour = pixelColour(d, code, x);
  byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | colour) : static_cast<uint8_t>((byte & 0x0F) | (colour << 4));
  d.s->view.columnFlags[c] |= static_cast<uint8_t>(1u << d.slotIndex);
  if (y < d.slot->drawnTop || d.slot->drawnTop == 255) d.slot->drawnTop = static_cast<uint8_t>(y);
  // Bottoms are one past the last drawn row, so top 255 with bottom 0 means nothing was drawn.
  if (y + 1 > d.slot->drawnBottom) d.slot->drawnBottom = static_cast<uint8_t>(y + 1);
  if (y < d.colTop[j]) d.colTop[j] = static_cast<uint8_t>(y);
  if (y + 1 > d.colBottom[j]) d.colBottom[j] = static_cast<uint8_t>(y + 1);
}

void drawLimb(DrawContext& d, int l) {
  Limb& limb = d.slot->limbs[l];
  if ((limb.current & 0x7FFF) == kStopped) return;
  // The limb steps before it draws. A loop from 5 to 7 that was just set shows 6, 7, 5, 6; a
  // play-once limb stays on its end.
  const uint16_t once = limb.current & kPlayOnce;
  const int old = limb.current & 0x7F;
  int pos = old;
  if (once) {
    if (pos != limb.end) pos = (pos + 1) & 0x7F;
  } else {
    pos = pos == limb.end ? limb.start : ((pos + 1) & 0x7F);
  }
  if (pos != old) d.advanced = true;
  limb.current = static_cast<uint16_t>(pos | once);
  const Costume& c = d.costume;
  const uint8_t frame = c.Byte(c.Word(fmt::kCostFrameTable) + static_cast<uint32_t>(pos));
  // Bit 7 of a frame counts up the slot's cue on each draw, even when the position did not change;
  // the low 7 bits choose the picture.
  if (frame & 0x80) ++d.slot->cue;
  const uint16_t table = c.Word(fmt::kCostLimbTables + 2u * l);
  const uint32_t picture = c.Word(table + 2u * (frame & 0x7F));
  const int width = c.Word(picture + fmt::kLimbWidth);
  const int height = c.Word(picture + fmt::kLimbHeight);
  const int xOffset = c.Word(picture + fmt::kLimbXOffset) - fmt::kLimbXBias;
  const int yOffset = c.Word(picture + fmt::kLimbYOffset) - fmt::kLimbYBias;
  const int xMove = static_cast<int16_t>(c.Word(picture + fmt::kLimbXMove));
  const int yMove = static_cast<int16_t>(c.Word(picture + fmt::kLimbYMove));
  // Mirrored pictures are laid out leftward from the reflected edge: with no offset or movement,
  // the first pixel column is at 8 * column + 12 normally and at 8 * column + 11 mirrored.
  const int left = d.mirror ? 8 * (d.column + d.moveX) + 12 - xOffset - 1 : 8 * (d.column + d.moveX) + 12 + xOffset;
  const int top = d.row - d.moveY + yOffset;
  const int step = d.mirror ? -1 : 1;
  uint32_t at = picture + fmt::kLimbPixels;
  const uint32_t total = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  uint32_t placed = 0;
  int col = 0;
  int row = 0;
  while (placed < total) {
    const uint8_t b = c.Byte(at++);
    // Runs go down a column and then on to the next. 0x35 is five pixels of code 3; a low nibble
    // of 0 takes the count from the next byte, where 0 means 256.
    const uint8_t code = b >> 4;
    uint32_t count = b & 15;
    if (count == 0) {
      count = c.Byte(at++);
      if (count == 0) count = 256;
    }
    // The last run may be longer than the picture; the excess is dropped.
    if (count > total - placed) count = total - placed;
    placed += count;
    if (code == 0) {  // transparent: move on without drawing
      const uint32_t next = static_cast<uint32_t>(row) + count;
      // With height 10, row 7 and a run of 15, next is 22: two columns on, row 2. A height of 0
      // makes total 0, so this division is not reached.
      col += static_cast<int>(next / height);
      row = static_cast<int>(next % height);
      continue;
    }
    for (uint32_t i = 0; i < count; ++i) {
      plot(d, left + step * col, top + row, code);
      if (++row == height) {
        row = 0;
        ++col;
      }
    }
  }
  // Movement adds up over the limbs, so a picture shifts the limbs drawn after it and limb order
  // matters.
  d.moveX += d.mirror ? -xMove : xMove;
  d.moveY += yMove;
}

}  // namespace

void ZindleSetAnimation(int k, int a) {
  ZindleState& s = zs();
  ActorSlot& slot = s.actorSlots[k];
  if (slot.actor == kNoSlot) return;
  Costume costume;
  if (!costumeOf(slot.actor, &costume)) return;
  if (costume.Byte(fmt::kCostMark) != fmt::kCostumeMark) {
    ZindleDebug("costume %d: no format mark", costume.number);
    ZindleFatalError(kErrorCostumeMark);
  }
  slot.redraw = 2;
  slot.animation = static_cast<uint8_t>(a);
  const int highest = costume.Byte(fmt::kCostHighestAnimation);
  if ((a & 0xFC) == 0xF8) {
    const int facing = a & 3;
    for (int l = 0; l < fmt::kLimbs; ++l) {
      const int set = slot.limbs[l].animation;
      // Limbs whose animation is 248 or above have no pose to turn. For the others, animation 13
      // turned to facing 2 becomes 14; if that exceeds the highest, the limb keeps what it has.
      if (set >= 248) continue;
      const int turned = (set & 0xFC) | facing;
      if (turned <= highest) readDefinition(costume, slot, turned, l);
    }
    return;
  }
  if (a > highest) return;
  readDefinition(costume, slot, a, -1);
}

void ZindleDrawActors() {
  ZindleState& s = zs();
  int order[kActorSlots] = {0, 1, 2, 3};
  for (int i = 1; i < kActorSlots; ++i) {
    // Slots with equal y keep their slot order, since only a strictly smaller y moves forward.
    for (int j = i; j > 0 && s.actorSlots[order[j]].y < s.actorSlots[order[j - 1]].y; --j) {
      const int t = order[j];
      order[j] = order[j - 1];
      order[j - 1] = t;
    }
  }
  for (int k : order) {
    ActorSlot& slot = s.actorSlots[k];
    if (slot.actor == kNoSlot) continue;
    const Actor& a = s.actors[slot.actor];
    const int column = slot.x - s.view.first;
    const int row = 2 * (slot.y - a.elevation) + 2;
    // An actor one column left of the view stays visible only if it already was; plot clips the
    // part that is off the screen.
    slot.visible = (column >= 0 && column < fmt::kViewColumns) || (column == -1 && slot.visible);
    if (slot.visible && a.costume != 0) ZindleDrawActor(k, column, row);
  }
}

void ZindleDrawActor(int k, int column, int row) {
  ZindleState& s = zs();
  ActorSlot& slot = s.actorSlots[k];
  if (slot.redraw == 0) return;
  --slot.redraw;
  // The extent is emptied before the costume check, so an actor whose costume is not loaded is
  // left with no drawn rows.
  slot.drawnTop = 255;
  slot.drawnBottom = 0;
  uint8_t* view = ZindleViewBuffer();
  DrawContext d;
  if (!view || !costumeOf(slot.actor, &d.costume)) return;
  const Actor& a = s.actors[slot.actor];
  d.s = &s;
  d.slot = &slot;
  d.slotIndex = k;
  d.actor = &a;
  d.remap = (s.scripts.vars[12] & 8) != 0;
  d.mirror = a.facing == 0;
  d.remapToZero = d.costume.Byte(fmt::kCostRemapToZero);
  d.column = column;
  d.row = row;
  d.composed = view + kComposedPlane;
  d.mask = view + kMaskPlane;
  for (int j = 0; j < fmt::kViewColumns; ++j) {
    d.colTop[j] = 255;
    d.colBottom[j] = 0;
  }
  for (int l = 0; l < fmt::kLimbs; ++l) drawLimb(d, l);
  for (int j = 0; j < fmt::kViewColumns; ++j) {
    if (d.colTop[j] < d.colBottom[j]) ZindleWidenChanged(j, d.colTop[j], d.colBottom[j]);
  }
  if (d.advanced) ++slot.redraw;
}

}  // namespace zindle
