/*
 * Does the integer geometry for walk boxes, four-cornered areas stored as 20-byte records. Closest
 * points, containment and shared edges are all worked out from the same ordered list of four
 * edges. The shared-edge test links neighbouring boxes, and the crossing search uses the same rule
 * to find where a walk passes from one box into the next. On top of the adjacency test, a
 * shortest-path search from each enabled box produces compact rows telling which box to enter
 * first on the way to another. The results depend on truncating division and on the order in which
 * edges and boxes are tried.
 */
#include "classic/graphics/walk_box_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace vrask {

// Sections: record, distances and closest points, containment and adjacency,
// crossing points, box matrix.

namespace {

// An edge from p to q; the four edges of a box in the order upper, right, lower, left.
struct Edge {
  BoxPoint p, q;
};

// The edges form a closed loop, each one starting where the previous one ends. pointInWalkBox
// relies on this direction for its signs, and findBoxPathTowards relies on the index to pair the
// same side of two boxes.
void boxEdges(const WalkBox& box, Edge edges[4]) {
  edges[0] = {box.ul, box.ur};
  edges[1] = {box.ur, box.lr};
  edges[2] = {box.lr, box.ll};
  edges[3] = {box.ll, box.ul};
}

// An edge whose two ends coincide counts as both vertical and horizontal, so a box shrunk to a
// line or point can still share an edge.
bool vertical(const Edge& e) { return e.p.x == e.q.x; }
bool horizontal(const Edge& e) { return e.p.y == e.q.y; }

// The bounds may come in either order, but std::clamp requires low before high, hence the sorting.
int clampTo(int value, int a, int b) { return std::clamp(value, std::min(a, b), std::max(a, b)); }

}  // namespace

WalkBox readWalkBox(const uint8_t* bytes) {
  WalkBox box;
  BoxPoint* corners[4] = {&box.ul, &box.ur, &box.lr, &box.ll};
  for (int i = 0; i < 4; ++i) {
    // The cast through int16_t restores the sign: the stored value 0xFFFF is read as -1.
    corners[i]->x = static_cast<int16_t>(qon::LoadLE16(bytes + 4 * i));
    corners[i]->y = static_cast<int16_t>(qon::LoadLE16(bytes + 4 * i + 2));
  }
  box.mask = bytes[16];
  box.flags = bytes[17];
  box.scale = qon::LoadLE16(bytes + 18);
  return box;
}

// Writes the layout readWalkBox expects: 16 bytes of corners, mask at 16, flags at 17 and scale at
// 18. Coordinates keep just their low 16 bits.
void writeWalkBox(const WalkBox& box, uint8_t* bytes) {
  const BoxPoint corners[4] = {box.ul, box.ur, box.lr, box.ll};
  for (int i = 0; i < 4; ++i) {
    qon::StoreLE16(bytes + 4 * i, static_cast<uint16_t>(corners[i].x));
    qon::StoreLE16(bytes + 4 * i + 2, static_cast<uint16_t>(corners[i].y));
  }
  bytes[16] = box.mask;
  bytes[17] = box.flags;
  qon::StoreLE16(bytes + 18, box.scale);
}

// The early return bounds the squares, at most 2 * 255 * 255 = 130050, so the sum cannot overflow.
// Points beyond the limit all get the same distance and cannot be ranked against each other.
int boxSquaredDistance(int dx, int dy) {
  if (std::abs(dx) >= 256 || std::abs(dy) >= 256) return kBoxFarDistance;
  return std::min(dx * dx + dy * dy, kBoxFarDistance);
}

ClosestPoint closestPointOnSegment(BoxPoint p1, BoxPoint p2, int x, int y) {
  // Integer arithmetic truncating towards zero, in 64 bits so that no
  // intermediate product wraps for any 16-bit coordinates.
  int64_t qx = 0, qy = 0;
  const int64_t dx = p2.x - p1.x;
  const int64_t dy = p2.y - p1.y;
  bool alongX = false;  // the segment's longer axis, along which the result is clamped
  // This case also catches a segment whose ends coincide, which keeps the divisions below away
  // from zero. Clamping then yields that single point.
  if (dx == 0) {
    qx = p1.x;
    qy = y;
  } else if (dy == 0) {
    qx = x;
    qy = p1.y;
    alongX = true;
  } else {
    const int64_t c = dx * dx + dy * dy;
    // Solves along the longer axis and derives the other coordinate from it. For (0,0)-(10,5) and
    // the point (4,7), c = 125, qx = (8 + 0 + 7) * 50 / 125 = 6 and qy = 5 * 6 / 10 = 3. Each
    // division truncates on the spot, so regrouping the terms can change the result.
    if (std::abs(dy) < std::abs(dx)) {
      const int64_t d = p1.x * dy / dx;
      qx = (dx * x / dy + d + y - p1.y) * dy * dx / c;
      qy = p1.y + dy * qx / dx - d;
      alongX = true;
    } else {
      const int64_t d = p1.y * dx / dy;
      qy = (dy * y / dx + d + x - p1.x) * dx * dy / c;
      qx = p1.x + dx * qy / dy - d;
    }
  }
  const int64_t value = alongX ? qx : qy;
  const int a = alongX ? p1.x : p1.y;
  const int b = alongX ? p2.x : p2.y;
  BoxPoint result{static_cast<int>(qx), static_cast<int>(qy)};
  // Past an end the result is the whole end point, not a clamped coordinate, so it stays on the
  // segment. The comparison of a and b picks the end with the lower coordinate here and the higher
  // one in the next line.
  if (value < std::min(a, b)) result = a < b ? p1 : p2;
  if (value > std::max(a, b)) result = a > b ? p1 : p2;
  return {result.x, result.y, boxSquaredDistance(result.x - x, result.y - y)};
}

// Finds a point on the outline even when the given point is inside the box. The strict comparison
// keeps the earlier edge on ties, so when all four edges are far away the answer comes from the
// upper edge.
ClosestPoint closestPointOnBox(const WalkBox& box, int x, int y) {
  Edge edges[4];
  boxEdges(box, edges);
  ClosestPoint best = closestPointOnSegment(edges[0].p, edges[0].q, x, y);
  for (int i = 1; i < 4; ++i) {
    const ClosestPoint candidate = closestPointOnSegment(edges[i].p, edges[i].q, x, y);
    if (candidate.distance < best.distance) best = candidate;
  }
  return best;
}

bool pointInWalkBox(const WalkBox& box, int x, int y) {
  const BoxPoint corners[4] = {box.ul, box.ur, box.lr, box.ll};
  const auto all = [&](auto test) { return std::all_of(corners, corners + 4, test); };
  if (all([&](BoxPoint c) { return c.x < x; }) || all([&](BoxPoint c) { return c.x > x; })) return false;
  if (all([&](BoxPoint c) { return c.y < y; }) || all([&](BoxPoint c) { return c.y > y; })) return false;
  // A box folded into a line has no inside, so being near the line counts instead. The distance is
  // squared: an offset of (2,0) gives 4 and passes, while (2,1) gives 5 and fails.
  if ((box.ul == box.ur && box.lr == box.ll) || (box.ll == box.ul && box.lr == box.ur)) {
    return closestPointOnSegment(box.ul, box.lr, x, y).distance < 5;
  }
  Edge edges[4];
  boxEdges(box, edges);
  for (const Edge& e : edges) {
    // Compares the two halves of a cross product, in 64 bits against overflow. With corners
    // running clockwise on a screen whose y grows downwards, left is at least right for points
    // inside. For the edge (0,0)-(10,0), y = 3 gives 30 against 0. Equality means on the edge and
    // counts as inside.
    const int64_t left = static_cast<int64_t>(y - e.p.y) * (e.q.x - e.p.x);
    const int64_t right = static_cast<int64_t>(e.q.y - e.p.y) * (x - e.p.x);
    if (left < right) return false;
  }
  return true;
}

// True means the box lies wholly more than threshold away on one side, so exact distances need not
// be computed. False does not prove that the box is near. A threshold of 0 means no limit and
// rejects nothing.
bool quickRejectBox(const WalkBox& box, int x, int y, int threshold) {
  if (threshold == 0) return false;
  const BoxPoint corners[4] = {box.ul, box.ur, box.lr, box.ll};
  const auto all = [&](auto test) { return std::all_of(corners, corners + 4, test); };
  return all([&](BoxPoint c) { return c.x < x - threshold; }) || all([&](BoxPoint c) { return c.x > x + threshold; }) ||
         all([&](BoxPoint c) { return c.y < y - threshold; }) || all([&](BoxPoint c) { return c.y > y + threshold; });
}

bool rangesOverlap(int a1, int a2, int b1, int b2) {
  const int aLow = std::min(a1, a2), aHigh = std::max(a1, a2);
  const int bLow = std::min(b1, b2), bHigh = std::max(b1, b2);
  // Two real ranges must share more than one point: 0-10 and 10-20 do not overlap. A range of
  // length zero is handled below and may touch an end, so 10-10 and 10-20 do.
  if (std::min(aHigh, bHigh) > std::max(aLow, bLow)) return true;
  if (aLow == aHigh && bLow <= aLow && aLow <= bHigh) return true;
  return bLow == bHigh && aLow <= bLow && bLow <= aHigh;
}

// Neighbours must share part of a vertical or horizontal line; sloping edges are not compared. A
// disabled box has no neighbours, which keeps it out of the paths built in computeBoxMatrixRows.
bool walkBoxesAdjacent(const WalkBox& a, const WalkBox& b) {
  if ((a.flags & kBoxDisabled) || (b.flags & kBoxDisabled)) return false;
  Edge edgesA[4], edgesB[4];
  boxEdges(a, edgesA);
  boxEdges(b, edgesB);
  for (const Edge& ea : edgesA) {
    for (const Edge& eb : edgesB) {
      if (vertical(ea) && vertical(eb) && ea.p.x == eb.p.x && rangesOverlap(ea.p.y, ea.q.y, eb.p.y, eb.q.y)) {
        return true;
      }
      if (horizontal(ea) && horizontal(eb) && ea.p.y == eb.p.y && rangesOverlap(ea.p.x, ea.q.x, eb.p.x, eb.q.x)) {
        return true;
      }
    }
  }
  return false;
}

namespace {

// Crossing of a vertical shared edge at x = edgeX; y ranges clamped next first.
int verticalCrossing(const Edge& nextEdge, const Edge& currentEdge, int edgeX, bool nextIsDestination, BoxPoint from,
                     BoxPoint to, BoxPoint* leg) {
  // If the next box is not the destination, the walk goes straight across at its present height,
  // limited to the common opening.
  int y = from.y;
  if (nextIsDestination && to.x != from.x) {
    const int64_t product = static_cast<int64_t>(to.y - from.y) * (edgeX - from.x);
    const int64_t divisor = to.x - from.x;
    int64_t q = product / divisor;
    // A quotient of zero becomes -1 unless product and divisor have the same sign. Walking from
    // (0,50) to (100,50) therefore aims at y = 49. horizontalCrossing makes no such adjustment.
    if (q == 0 && !((product > 0 && divisor > 0) || (product < 0 && divisor < 0))) q = -1;
    y = static_cast<int>(from.y + q);
  }
  // As the two ranges overlap, clamping to one and then to the other leaves a point on both edges.
  int clamped = clampTo(y, nextEdge.p.y, nextEdge.q.y);
  clamped = clampTo(clamped, currentEdge.p.y, currentEdge.q.y);
  // The straight line already passes through the opening, so no stop is needed. The result 1
  // leaves leg unwritten, and a caller may read it only after 0.
  if (nextIsDestination && clamped == y) return 1;
  *leg = {edgeX, clamped};
  return 0;
}

int horizontalCrossing(const Edge& nextEdge, const Edge& currentEdge, int edgeY, bool nextIsDestination,
                       BoxPoint from, BoxPoint to, BoxPoint* leg) {
  int x = from.x;
  // The test avoids dividing by zero on a level walk. From (10,0) to (30,40) with the edge at y =
  // 10, x becomes 10 + 20 * 10 / 40 = 15.
  if (nextIsDestination && to.y != from.y) {
    x = static_cast<int>(from.x + static_cast<int64_t>(to.x - from.x) * (edgeY - from.y) / (to.y - from.y));
  }
  int clamped = clampTo(x, nextEdge.p.x, nextEdge.q.x);
  clamped = clampTo(clamped, currentEdge.p.x, currentEdge.q.x);
  if (nextIsDestination && clamped == x) return 1;
  *leg = {clamped, edgeY};
  return 0;
}

}  // namespace

int findBoxPathTowards(const WalkBox& current, const WalkBox& next, bool nextIsDestination, BoxPoint from,
                       BoxPoint to, BoxPoint* leg) {
  Edge currentEdges[4], nextEdges[4];
  boxEdges(current, currentEdges);
  boxEdges(next, nextEdges);
  // The first matching pair decides, so with several shared edges the order of the next box's
  // edges settles where the walk crosses.
  for (const Edge& n : nextEdges) {
    for (const Edge& c : currentEdges) {
      if (vertical(n) && vertical(c) && n.p.x == c.p.x && rangesOverlap(n.p.y, n.q.y, c.p.y, c.q.y)) {
        return verticalCrossing(n, c, c.p.x, nextIsDestination, from, to, leg);
      }
      if (horizontal(n) && horizontal(c) && n.p.y == c.p.y && rangesOverlap(n.p.x, n.q.x, c.p.x, c.q.x)) {
        return horizontalCrossing(n, c, c.p.y, nextIsDestination, from, to, leg);
      }
    }
  }
  // No shared edge: edge k of both boxes taken as vertical ranges. One round
  // settles it, since repeating the same four pairs cannot change the answer.
  for (int k = 0; k < 4; ++k) {
    const Edge& c = currentEdges[k];
    const Edge& n = nextEdges[k];
    if (rangesOverlap(n.p.y, n.q.y, c.p.y, c.q.y)) {
      return verticalCrossing(n, c, c.p.x, nextIsDestination, from, to, leg);
    }
  }
  // Last resort for boxes that match in no way: head for the outline point of the next box nearest
  // to the start.
  const ClosestPoint nearest = closestPointOnBox(next, from.x, from.y);
  *leg = {nearest.x, nearest.y};
  return 0;
}

namespace {

// The vertex heap: a doubly linked list of box numbers in a work area. Nodes
// are handed out in order and only released all at once by reset().
class VertexList {
 public:
  // The area begins with two 32-bit words, the first and the last node, followed by the nodes. Its
  // old contents are not usable, so reset() must come before the other calls.
  explicit VertexList(uint8_t* area) : area_(area) {}

  void reset() {
    setHead(0, -1);
    setHead(4, -1);
    used_ = 0;
  }
  bool append(int box) {  // false when the heap is full
    if (used_ >= kVertexHeapNodes) return false;
    const int node = used_++;
    setField(node, kBox, box);
    setField(node, kNext, -1);
    // The old last node must be read before the head at offset 4 is overwritten below.
    setField(node, kPrevious, last());
    if (last() >= 0) {
      setField(last(), kNext, node);
    } else {
      setHead(0, node);
    }
    setHead(4, node);
    return true;
  }
  // The node's own fields stay intact, so its box number can still be read after unlinking. Its
  // slot is not reused until reset().
  void unlink(int node) {
    const int previous = field(node, kPrevious);
    const int next = field(node, kNext);
    if (previous >= 0) {
      setField(previous, kNext, next);
    } else {
      setHead(0, next);
    }
    if (next >= 0) {
      setField(next, kPrevious, previous);
    } else {
      setHead(4, previous);
    }
  }
  int first() const { return static_cast<int32_t>(qon::LoadLE32(area_)); }
  int last() const { return static_cast<int32_t>(qon::LoadLE32(area_ + 4)); }
  int next(int node) const { return field(node, kNext); }
  int box(int node) const { return field(node, kBox); }

 private:
  enum Field { kBox = 0, kNext = 4, kPrevious = 8 };
  uint8_t* at(int node, Field f) const { return area_ + 8 + node * kVertexHeapNodeBytes + f; }
  int field(int node, Field f) const { return static_cast<int32_t>(qon::LoadLE32(at(node, f))); }
  void setField(int node, Field f, int value) { qon::StoreLE32(at(node, f), static_cast<uint32_t>(value)); }
  void setHead(int offset, int value) { qon::StoreLE32(area_ + offset, static_cast<uint32_t>(value)); }

  uint8_t* area_;
  int used_ = 0;
};

// Counts every byte; refuses the one that would pass the capacity.
class RowWriter {
 public:
  RowWriter(uint8_t* rows, uint32_t* written) : rows_(rows), written_(written) { *written_ = 0; }
  // On refusal the count stays at the capacity and the bytes written so far remain in place.
  bool put(int value) {
    if (*written_ >= kBoxMatrixRowBytes) return false;
    rows_[(*written_)++] = static_cast<uint8_t>(value);
    return true;
  }

 private:
  uint8_t* rows_;
  uint32_t* written_;
};

}  // namespace

// Runs a shortest-path search from each box and writes its row: a mark, then triples of first box,
// last box and the box to enter next. For three boxes in a line, the row of box 0 is the mark, 0 0
// 0, 1 2 1. On overflow the rows are incomplete, so the status must be checked.
BoxMatrixStatus computeBoxMatrixRows(const WalkBox* boxes, int count, uint8_t* cost, uint8_t* vertexHeap,
                                     uint8_t* rows, uint32_t* written) {
  RowWriter out(rows, written);
  const int n = std::clamp(count, 0, kMaxWalkBoxes);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      // Rows of the cost table are kMaxWalkBoxes apart whatever the count, and the lookups below
      // use the same spacing.
      cost[i * kMaxWalkBoxes + j] = i == j ? 0 : walkBoxesAdjacent(boxes[i], boxes[j]) ? 1 : kBoxCostNone;
    }
  }
  VertexList list(vertexHeap);
  int32_t distance[kMaxWalkBoxes];
  int32_t firstHop[kMaxWalkBoxes];
  for (int s = 0; s < n; ++s) {
    if (boxes[s].flags & kBoxDisabled) {
      // A disabled box gets a row that leads only to itself.
      for (int value : {static_cast<int>(kBoxRowMark), s, s, s}) {
        if (!out.put(value)) return BoxMatrixStatus::kMatrixOverflow;
      }
      continue;
    }
    list.reset();
    for (int b = 0; b < n; ++b) {
      if (!list.append(b)) return BoxMatrixStatus::kVertexHeapOverflow;
    }
    // Box s sits in node s, because the list was just reset and filled from 0 upwards.
    list.unlink(s);  // nodes were handed out in box order
    distance[s] = 0;
    firstHop[s] = s;
    for (int node = list.first(); node >= 0; node = list.next(node)) {
      const int j = list.box(node);
      distance[j] = cost[s * kMaxWalkBoxes + j];
      // A direct neighbour is its own first hop; -1 marks a box with no known way yet.
      firstHop[j] = distance[j] != kBoxCostNone ? j : -1;
    }
    while (list.first() >= 0) {
      // Starting from the first node guarantees progress: when the remaining boxes are
      // unreachable, one is still removed per round and the loop ends.
      int chosen = list.first();
      int best = kBoxCostNone;
      for (int node = list.first(); node >= 0; node = list.next(node)) {
        if (distance[list.box(node)] < best) {
          best = distance[list.box(node)];
          chosen = node;
        }
      }
      list.unlink(chosen);
      const int d = list.box(chosen);
      for (int node = list.first(); node >= 0; node = list.next(node)) {
        const int j = list.box(node);
        // A missing link cannot shorten a path, since kBoxCostNone plus a distance is never below
        // a distance that starts at kBoxCostNone or less.
        const int32_t through = cost[d * kMaxWalkBoxes + j] + distance[d];
        if (through < distance[j]) {
          distance[j] = through;
          firstHop[j] = firstHop[d];
        }
      }
    }
    if (!out.put(kBoxRowMark)) return BoxMatrixStatus::kMatrixOverflow;
    // Neighbouring box numbers with the same first hop are joined into one triple. Unreachable
    // boxes are left out, so they also break a run.
    for (int first = 0; first < n;) {
      if (firstHop[first] < 0) {
        ++first;
        continue;
      }
      int last = first;
      while (last + 1 < n && firstHop[last + 1] == firstHop[first]) ++last;
      for (int value : {first, last, static_cast<int>(firstHop[first])}) {
        if (!out.put(value)) return BoxMatrixStatus::kMatrixOverflow;
      }
      first = last + 1;
    }
  }
  // A closing mark ends the last row; with no boxes it is the sole byte written.
  if (!out.put(kBoxRowMark)) return BoxMatrixStatus::kMatrixOverflow;
  return BoxMatrixStatus::kOk;
}

}  // namespace vrask
