/*
 * Finds the picture of a room object or a verb inside its resource, draws it strip by strip, and
 * tells which object or actor lies at a point. Object code starts from the room-object table,
 * whose entries boxOf decodes; the room pass and findObjectAt also ask the parent chain. The state
 * byte in that table is a copy taken by refreshObjectStates, so those two see a new state only
 * after a refresh, while drawObject picks its image by getState. Drawing and marking set bits in
 * the per-strip usage words, where findActorAt looks for actors.
 */
#include "classic/graphics/object_images.h"

#include <algorithm>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: image blocks, the queue, drawing, hit tests, verb images.

namespace {

using format::kTagIMHD;
using format::kTagIM01;
using format::kTagBOMP;
constexpr int kUntouchableClass = 32;
constexpr int kStateMask = 0xF0;  // the state nibble of a room-table state byte

// A block inside a resource, which it points into and does not own; size counts the 8-byte header.
// Null data means not found, and childOf passes that on, so lookups can be chained.
struct Span {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

int objectTableSize() { return vraskState().data.maxs[format::kMaxsGlobalObjects]; }

// The block at offset inside a resource of size bytes when its header and its
// stated length fit; empty otherwise.
Span blockAt(const uint8_t* resource, uint32_t size, uint64_t offset) {
  // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFFC plus 8 would wrap to 4 and
  // pass.
  if (!resource || offset + 8 > size) return {};
  const uint32_t length = qon::LoadBE32(resource + offset + 4);
  if (length < 8 || length > size - offset) return {};
  return {resource + offset, length};
}

// A child of a block whose length has been checked; the cursor keeps the
// search inside it.
Span childOf(const Span& parent, uint32_t tag) {
  if (!parent.data) return {};
  const uint8_t* child = findChunkB(tag, parent.data);
  if (!child) return {};
  return {child, qon::LoadBE32(child + 4)};
}

// The "OBIM" of a room-table entry: in the room, or behind the code block of
// its flobject.
Span objectImageChunk(const uint8_t* entry) {
  if (const int flobject = entry[22]; flobject != 0) {
    const uint8_t* flob = getGlob(kResFlobject, flobject);
    if (!flob) return {};
    const uint32_t size = getGlobSize(kResFlobject, flobject);
    // The code block follows the resource's own 8-byte header and the image follows the code
    // block: 12 bytes of code put the image at 20.
    const Span code = blockAt(flob, size, 8);
    return code.data ? blockAt(flob, size, 8ull + code.size) : Span{};
  }
  const uint32_t offset = qon::LoadLE32(entry);
  // Offset 0 would be the start of the room resource itself, so it stands for an object without an
  // image.
  if (offset == 0) return {};
  const uint8_t* room = getGlob(kResRoom, resourceRoom());
  return room ? blockAt(room, getGlobSize(kResRoom, resourceRoom()), offset) : Span{};
}

// One upper-case hex digit covers states 0 to 15: state 3 gives IM03, state 11 gives IM0B.
uint32_t stateImageTag(int state) {
  const char digit = static_cast<char>(state < 10 ? '0' + state : 'A' + state - 10);
  return qon::MakeTag('I', 'M', '0', digit);
}

struct ObjectBox {
  int number, x, y, width, height;
};

// Only y is read as signed, so an object may start above the room: 0xFFFF is -1, eight pixel rows
// up.
ObjectBox boxOf(const uint8_t* entry) {
  return {qon::LoadLE16(entry + 8), qon::LoadLE16(entry + 10), static_cast<int16_t>(qon::LoadLE16(entry + 12)),
          qon::LoadLE16(entry + 14), qon::LoadLE16(entry + 16)};
}

// Every ancestor along the parent chain holds the state its child requires.
// A parent index outside the room's objects, or a chain that loops, fails.
bool parentChainHolds(int index) {
  const int count = vraskState().room.objectCount;
  // A chain without a loop visits an entry once at most and so ends within count steps; only a
  // loop uses up the bound.
  for (int steps = 0; steps <= count; ++steps) {
    const uint8_t* child = roomObjectEntry(index);
    const int parent = child[19];
    if (parent == 0) return true;
    if (parent > count) return false;
    // The required state is kept in the high nibble too, state 3 as 0x30, and its low nibble must
    // be zero to match.
    if ((roomObjectEntry(parent)[21] & kStateMask) != child[20]) return false;
    index = parent;
  }
  return false;
}

int floorDiv8(int v) { return v >> 3; }  // arithmetic shift: -1 is in unit -1, not 0

}  // namespace

// ---------------------------------------------------------------------------
// The queue

void queueDrawObject(int index) {
  ObjectDrawState& q = vraskState().objectDraw;
  if (q.count >= kDrawQueueSize) fatalError("Draw object que overflow");
  q.queue[q.count++] = static_cast<uint8_t>(index);
}

void clearDrawObjectQueue() { vraskState().objectDraw.count = 0; }

// Draws in the order of the requests, without asking the parent chains; a later object goes over
// an earlier one.
void drawQueuedObjectImages() {
  ObjectDrawState& q = vraskState().objectDraw;
  for (int i = 0; i < q.count; ++i) drawObject(q.queue[i], 0);
  q.count = 0;
}

// ---------------------------------------------------------------------------
// Drawing

void drawObject(int index, int mode) {
  if (index < 1 || index > vraskState().room.objectCount || !vraskState().tables.roomObjects) return;
  const ObjectBox box = boxOf(roomObjectEntry(index));
  VirtualScreenState& v = virtualScreens();
  if (box.width == 0 || box.x > v.lastStrip || box.x + box.width - 1 < v.firstStrip) return;
  if (box.number >= objectTableSize()) return;
  const Span obim = objectImageChunk(roomObjectEntry(index));
  // Uses the global state, so an object queued right after a state change shows its new image
  // without a refresh. A state that has no image ends the draw below.
  const Span image = childOf(obim, stateImageTag(getState(box.number)));
  if (!image.data) return;
  int first = -1;
  int collected = 0;
  uint32_t* usage = gfxUsageBits();
  for (int a = 0; a < box.width; ++a) {
    const int strip = box.x + a;
    if (strip < v.firstStrip || strip > v.lastStrip || strip >= kRoomStripLimit) continue;
    // Modes 1 and 2 serve a window that moved by one strip, where only the edge is new. Once
    // stripsFlagged is set, marked strips may lie anywhere, so the whole window is drawn.
    if (!v.stripsFlagged && ((mode == 1 && strip != v.firstStrip) || (mode == 2 && strip != v.lastStrip))) continue;
    usage[strip] |= kUsageObject;
    if (first < 0) first = strip;
    ++collected;
  }
  if (collected == 0) return;
  StripDestination d;
  d.screen = kMainScreen;
  d.strip = first;
  d.top = box.y * 8;
  d.height = box.height * 8;
  // The image strip to begin with is counted from the object's left edge: an object at strip 38
  // first visible at 40 starts with its strip 2.
  drawStrips(image.data, image.size, first - box.x, collected, true, "Object", box.number, d);
}

void drawRoomObjectImages(int mode) {
  if (!vraskState().tables.roomObjects) return;
  // Going down leaves entry 1 on top, the same entry that findObjectAt, going up, returns first.
  for (int index = vraskState().room.objectCount; index >= 1; --index) {
    const uint8_t* entry = roomObjectEntry(index);
    if (qon::LoadLE16(entry + 8) == 0 || (entry[21] & kStateMask) == 0) continue;
    if (parentChainHolds(index)) drawObject(index, mode);
  }
}

void markObjectStrips(int object) {
  // A picked-up object is owned by an actor, yet the room still lists it: its
  // place in the picture is what must be drawn again, without it.
  const int index = roomTableIndex(object);
  if (index < 1) return;
  const ObjectBox box = boxOf(roomObjectEntry(index));
  uint32_t* usage = gfxUsageBits();
  for (int s = std::max(box.x, 0); s < std::min(box.x + box.width, kRoomStripLimit); ++s) usage[s] |= kUsageBackground;
  virtualScreens().stripsFlagged = true;
}

void refreshObjectStates() {
  const uint8_t* states = vraskState().tables.objectOwnerState;
  if (!states || !vraskState().tables.roomObjects) return;
  for (int index = 1; index <= vraskState().room.objectCount; ++index) {
    uint8_t* entry = roomObjectEntry(index);
    const int number = qon::LoadLE16(entry + 8);
    // A number past the global table gets state 0, so nothing is read beyond the table and the
    // room pass skips the object.
    entry[21] = number < objectTableSize() ? static_cast<uint8_t>(states[number] & kStateMask) : 0;
  }
}

// ---------------------------------------------------------------------------
// Hit tests

int findObjectAt(int x, int y) {
  if (!vraskState().tables.roomObjects) return 0;
  const int unitX = floorDiv8(x);
  const int unitY = floorDiv8(y);
  for (int index = 1; index <= vraskState().room.objectCount; ++index) {
    const ObjectBox box = boxOf(roomObjectEntry(index));
    if (box.number == 0 || box.number >= objectTableSize()) continue;
    if (getClass(box.number, kUntouchableClass)) continue;
    if (!parentChainHolds(index)) continue;
    // A copy, so that the case below can move the box up by 2 units, 16 pixel rows. The bottom
    // edge moves too, since height is added to top.
    int top = box.y;
    // This object's hot area sits higher while the current actor stands in front of it.
    if (vraskState().currentRoom == 36 && box.number == 340 && actorRoom(1) == 36 && actorShown(1)) top -= 2;
    if (unitX >= box.x && unitX < box.x + box.width && unitY >= top && unitY < top + box.height) return box.number;
  }
  return 0;
}

int findActorAt(int x, int y) {
  const int strip = floorDiv8(x);
  if (strip < 0 || strip >= kRoomStripLimit) return 0;
  const uint32_t word = gfxUsageBits()[strip];
  for (int actor = 1; actor < kActorTableSize; ++actor) {
    if (!(word & (1u << actor))) continue;
    if (actor < objectTableSize() && getClass(actor, kUntouchableClass)) continue;
    const ActorRecord& a = actorRecord(actor);
    // Both end rows count. Where actors share a strip and a row, the lowest number wins.
    if (a.top <= y && y <= a.bottom) return actor;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Verb images

int drawVerbImage(int verb, int x, int y, int* right, int* bottom) {
  const int screen = findVirtScreen(y);
  if (screen < 0) return -1;
  const uint8_t* resource = getGlob(kResVerb, verb);
  const Span obim = resource ? blockAt(resource, getGlobSize(kResVerb, verb), 0) : Span{};
  const Span header = childOf(obim, kTagIMHD);
  const Span image = childOf(obim, kTagIM01);
  if (!image.data) fatalError("No image for verb %d", verb);
  int width = 0, height = 0, number = verb;
  // The height field ends at byte 24. With a shorter header width and height stay 0 and no strip
  // is drawn.
  if (header.data && header.size >= 24) {
    number = qon::LoadLE16(header.data + 8);
    width = qon::LoadLE16(header.data + 20);
    height = qon::LoadLE16(header.data + 22);
  }
  const VirtualScreenState& v = virtualScreens();
  const VirtScreen& vs = v.screens[screen];
  const int top = y - vs.topline;
  const int rows = height & ~7;
  const int firstStrip = floorDiv8(x);
  if (childOf(image, kTagBOMP).data) {
    // Nothing decodes these pictures; their place is still refreshed.
    markDirtyRect(screen, x, x + (width & ~7) - 1, top, top + rows, 0);
  } else {
    // Strips go one by one, so those left of the screen can be skipped while k still names the
    // right image strip.
    for (int k = 0; k < width / 8 && firstStrip + k < kVisibleStrips; ++k) {
      if (firstStrip + k < 0) continue;
      StripDestination d;
      d.screen = screen;
      d.strip = firstStrip + k + (vs.scrollable ? v.firstStrip : 0);
      d.top = top;
      d.height = rows;
      d.zPlanes = false;
      d.backBuffer = false;
      drawStrips(image.data, image.size, k, 1, true, "Verb", number, d);
    }
  }
  // Rounded like the drawing, but not cut at the screen edge.
  if (right) *right = x + (width / 8) * 8;
  if (bottom) *bottom = y + (height / 8) * 8;
  return 0;
}

}  // namespace vrask
