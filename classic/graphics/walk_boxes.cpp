/*
 * Serves the current room's walk boxes out of the resource heap and leaves the arithmetic to the
 * plain functions of walk_box_geometry. Each box query fetches the block anew and checks its count
 * and length before a record is decoded, so no function here keeps a pointer between calls.
 * buildBoxMatrix turns the boxes and their flags into rows of routes, and getNextBox only scans
 * those rows. A flag change therefore shows at once in the queries, but in the routes only after
 * buildBoxMatrix has run again.
 */
#include "classic/graphics/walk_boxes.h"

#include <algorithm>

#include "classic/engine/fatal_error.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: the boxes block, box queries, point adjustment, the box matrix.

namespace {

constexpr int kBoxesResource = 2;
constexpr int kMatrixResource = 1;
constexpr int kCostResource = 3;
constexpr int kVertexHeapResource = 4;
constexpr int kActorClassKeepsOffDisabled = 31;

// Bytes of a boxes resource that may be read: its own block length, never more
// than the heap block holds.
uint32_t usableSize(int number, const uint8_t* block) {
  // Below 8 bytes the length field at +4 would not lie wholly inside the block, so it must not be
  // read.
  const uint32_t held = getGlobSize(kResBoxes, number);
  if (held < 8) return held;
  return std::min(held, qon::LoadBE32(block + 4));
}

// The boxes block, checked whole: its count and every box lie inside it.
struct BoxesBlock {
  uint8_t* bytes = nullptr;
  int count = 0;
};

BoxesBlock boxesBlock() {
  BoxesBlock block;
  block.bytes = getGlob(kResBoxes, kBoxesResource);
  if (!block.bytes) return block;
  const uint32_t size = usableSize(kBoxesResource, block.bytes);
  if (size < kFirstBoxOffset) {
    fatalError("Walk boxes of room %d cut short (%u bytes)", vraskState().currentRoom, size);
  }
  block.count = block.bytes[kBoxCountOffset];
  if (block.count > kMaxWalkBoxes) {
    fatalError("Room %d has %d walk boxes, at most %d", vraskState().currentRoom, block.count, kMaxWalkBoxes);
  }
  if (kFirstBoxOffset + kWalkBoxBytes * static_cast<uint32_t>(block.count) > size) {
    fatalError("Walk boxes of room %d cut short (%d boxes, %u bytes)", vraskState().currentRoom, block.count, size);
  }
  return block;
}

uint8_t* boxBytes(int box) {
  const BoxesBlock block = boxesBlock();
  // Without a boxes block the range is 0..-1, which refuses every number before the null pointer
  // could be used.
  checkRange(box, 0, block.count - 1, "illegal box %d");
  return block.bytes + kFirstBoxOffset + kWalkBoxBytes * static_cast<uint32_t>(box);
}

WalkBox walkBox(int box) { return readWalkBox(boxBytes(box)); }

}  // namespace

int getBoxCount() { return boxesBlock().count; }
int getBoxFlags(int box) { return boxBytes(box)[17]; }
void setBoxFlags(int box, int value) { boxBytes(box)[17] = static_cast<uint8_t>(value); }
int getBoxMask(int box) { return boxBytes(box)[16]; }
int getBoxScale(int box) { return qon::LoadLE16(boxBytes(box) + 18); }

BoxCorners getBoxCorners(int box) {
  const WalkBox b = walkBox(box);
  return {b.ul, b.ur, b.lr, b.ll};
}

bool checkXYInBoxBounds(int box, int x, int y) {
  // Answered before the range check, so box 0 is accepted here even in a room without boxes.
  if (box == 0) return false;
  return pointInWalkBox(walkBox(box), x, y);
}

ClosestPoint getClosestPtOnBox(int box, int x, int y) { return closestPointOnBox(walkBox(box), x, y); }

bool boxesAdjacent(int a, int b) { return walkBoxesAdjacent(walkBox(a), walkBox(b)); }

// Searches in up to three passes, with thresholds 30, 80 and 0, where 0 rejects no box and accepts
// whatever was found. If no box qualifies even then, best is still the unchanged point with box 0.
BoxAdjustment adjustXYToBeInBox(int actor, int x, int y) {
  const BoxAdjustment unchanged{x, y, 0};
  if (actor == 0 || actorRecord(actor).ignoreBoxes) return unchanged;
  const int count = getBoxCount();
  // Widening: first boxes near the point, then wider, then every box.
  for (int threshold = 30;;) {
    BoxAdjustment best = unchanged;
    int bestDistance = kBoxFarDistance;
    // Runs downwards, so where boxes overlap or are equally near, the higher number wins: a later
    // box must be strictly nearer. Box 0 is never a candidate.
    for (int box = count - 1; box >= 1; --box) {
      const WalkBox b = walkBox(box);
      if ((b.flags & kBoxDisabled) &&
          !((b.flags & kBoxKeptForActors) && !getClass(actor, kActorClassKeepsOffDisabled))) {
        continue;
      }
      if (quickRejectBox(b, x, y, threshold)) continue;
      if (pointInWalkBox(b, x, y)) return {x, y, box};
      const ClosestPoint closest = closestPointOnBox(b, x, y);
      if (closest.distance < bestDistance) {
        bestDistance = closest.distance;
        best = {closest.x, closest.y, box};
        if (bestDistance == 0) return best;
      }
    }
    // Distances are squared, hence the limits 900 and 6400. A box rejected in this pass is more
    // than threshold away on one axis, so a best within the limit is the nearest usable box
    // overall; beyond it, a rejected box might be nearer.
    if (threshold != 0 && bestDistance > threshold * threshold) {
      threshold = threshold == 30 ? 80 : 0;
      continue;
    }
    return best;
  }
}

int getNextBox(int from, int to) {
  if (from == to) return to;
  const uint8_t* matrix = getGlob(kResBoxes, kMatrixResource);
  if (!matrix) return 0;
  const uint32_t size = usableSize(kMatrixResource, matrix);
  uint32_t at = 8;
  const auto byteAt = [&](uint32_t position) {
    if (position >= size) fatalError("Box matrix of room %d cut short (%u bytes)", vraskState().currentRoom, size);
    return matrix[position];
  };
  ++at;  // the first row's mark
  // Rows have no index and differ in length, so row `from` is found by counting marks. This works
  // because box numbers stay below 64 and cannot look like 0xFF.
  for (int row = 0; row < from; ++row) {
    while (byteAt(at) != kBoxRowMark) ++at;
    ++at;
  }
  int result = 0;
  while (byteAt(at) != kBoxRowMark) {
    const int first = byteAt(at);
    const int last = byteAt(at + 1);
    const int next = byteAt(at + 2);
    // A triplet covers a run of targets: with 2, 3, 2 in the row of box 1, the way to box 3 starts
    // with box 2. A target in no run leaves the result 0.
    if (first <= to && to <= last) result = next;
    at += 3;
  }
  return result;
}

void buildBoxMatrix() {
  allocGlob(kResBoxes, kVertexHeapResource, static_cast<int32_t>(kVertexHeapBytes));
  allocGlob(kResBoxes, kCostResource, static_cast<int32_t>(kBoxCostBytes));
  allocGlob(kResBoxes, kMatrixResource, static_cast<int32_t>(kBoxMatrixBytes));
  // Nothing below allocates, so the three blocks stay where they are.
  uint8_t* heap = getGlob(kResBoxes, kVertexHeapResource);
  uint8_t* cost = getGlob(kResBoxes, kCostResource);
  uint8_t* matrix = getGlob(kResBoxes, kMatrixResource);
  qon::StoreLE32(matrix, kTagBOXM);
  qon::StoreBE32(matrix + 4, kBoxMatrixBytes);
  const int count = getBoxCount();
  WalkBox boxes[kMaxWalkBoxes];
  // The array cannot overflow, since boxesBlock refuses more than 64 boxes.
  for (int i = 0; i < count; ++i) boxes[i] = walkBox(i);
  uint32_t written = 0;
  // The rows go behind the 8-byte header, which leaves exactly kBoxMatrixRowBytes for them. The
  // fatal cases need no break, as fatalError does not return.
  switch (computeBoxMatrixRows(boxes, count, cost, heap, matrix + 8, &written)) {
    case BoxMatrixStatus::kVertexHeapOverflow:
      fatalError("Box path vertex heap overflow");
    case BoxMatrixStatus::kMatrixOverflow:
      fatalError("Box matrix overflow");
    case BoxMatrixStatus::kOk:
      break;
  }
  freeGlob(kResBoxes, kVertexHeapResource);
  freeGlob(kResBoxes, kCostResource);
}

int findPathTowards(int actor, int current, int next, int destination, int destX, int destY, BoxPoint* leg) {
  const ActorRecord& a = actorRecord(actor);
  return findBoxPathTowards(walkBox(current), walkBox(next), next == destination, {a.x, a.y}, {destX, destY}, leg);
}

}  // namespace vrask
