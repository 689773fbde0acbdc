#pragma once
// Walk boxes as plain values: the 20-byte box record of a "BOXD" block, the
// geometric queries on one or two boxes, the crossing point between two
// neighbouring boxes and the computation of the box matrix rows. Nothing here
// touches engine state, so the engine (classic/graphics/walk_boxes.h) and the
// classic data builder compute the same bytes from the same code.
//
// Coordinates are screen pixels, y growing downwards. A box's corners go
// clockwise on screen (upper-left, upper-right, lower-right, lower-left); the
// point-in-box test relies on it.

#include <cstdint>

#include "runtime/byte_order.h"

namespace vrask {

inline constexpr uint32_t kTagBOXD = qon::MakeTag('B', 'O', 'X', 'D');
inline constexpr uint32_t kTagBOXM = qon::MakeTag('B', 'O', 'X', 'M');

// "BOXD": 8-byte block header, u16 LE count (low byte used) at +8, boxes from +10.
inline constexpr uint32_t kBoxCountOffset = 8;
inline constexpr uint32_t kFirstBoxOffset = 10;
inline constexpr uint32_t kWalkBoxBytes = 20;   // 8 x i16 LE corners, mask, flags, u16 LE scale
inline constexpr int kMaxWalkBoxes = 64;        // the matrix work tables hold 64 boxes

inline constexpr uint8_t kBoxDisabled = 0x80;      // left out of the matrix and of adjacency
inline constexpr uint8_t kBoxKeptForActors = 0x20;  // with 0x80: still a place for actors without class 31
inline constexpr uint16_t kBoxScaleTableFlag = 0x8000;  // scale word names table (low bits + 1)

// Box matrix: "BOXM" header with the big-endian size 2008, then the rows.
inline constexpr uint32_t kBoxMatrixBytes = 2008;
inline constexpr uint32_t kBoxMatrixRowBytes = kBoxMatrixBytes - 8;
inline constexpr uint8_t kBoxRowMark = 0xFF;
// Work areas of the matrix computation.
inline constexpr uint32_t kBoxCostBytes = 4160;   // cost from box i to box j at i x 64 + j
inline constexpr uint8_t kBoxCostNone = 250;      // not adjacent (and the "unreachable" distance)
inline constexpr int kVertexHeapNodes = 67;
inline constexpr uint32_t kVertexHeapNodeBytes = 12;  // i32 LE box, next node, previous node (-1 none)
inline constexpr uint32_t kVertexHeapBytes = 8 + kVertexHeapNodes * kVertexHeapNodeBytes;  // head: first, last

// Squared distances saturate here: a coordinate difference of 256 or more, or
// a sum above it, counts as "far".
inline constexpr int kBoxFarDistance = 0xFFFF;

struct BoxPoint {
  int x = 0;
  int y = 0;
  bool operator==(const BoxPoint&) const = default;
};

struct WalkBox {
  BoxPoint ul, ur, lr, ll;
  uint8_t mask = 0;     // z-plane that hides actors standing in the box
  uint8_t flags = 0;
  uint16_t scale = 255;
};

struct ClosestPoint {
  int x = 0;
  int y = 0;
  int distance = kBoxFarDistance;  // squared, saturated
};

WalkBox readWalkBox(const uint8_t* bytes);                 // 20 bytes, field by field
void writeWalkBox(const WalkBox& box, uint8_t* bytes);     // 20 bytes
int boxSquaredDistance(int dx, int dy);                     // saturated at kBoxFarDistance
// Closest point of the segment p1-p2, clamped to the segment along its longer axis.
ClosestPoint closestPointOnSegment(BoxPoint p1, BoxPoint p2, int x, int y);
// Edges in the order upper, right, lower, left; the first strictly nearest one
// wins. When every edge is far, the upper edge's point with kBoxFarDistance.
ClosestPoint closestPointOnBox(const WalkBox& box, int x, int y);
// Inside or on an edge; a box squashed into a segment holds points within
// squared distance 4 of it.
bool pointInWalkBox(const WalkBox& box, int x, int y);
// True when all four corners lie beyond the point by more than threshold on one
// side (x or y); threshold 0 never rejects.
bool quickRejectBox(const WalkBox& box, int x, int y, int threshold);
// Ranges a1..a2 and b1..b2 (either order) share more than one point, or one of
// them is a single point inside the other.
bool rangesOverlap(int a1, int a2, int b1, int b2);
// Some edge of a and some edge of b lie on one vertical or horizontal line and
// overlap; false when either box is disabled.
bool walkBoxesAdjacent(const WalkBox& a, const WalkBox& b);

// The leg of a walk from `from` (in box current) towards `to` (in box
// destination) through the neighbouring box next. 1: walk straight to `to`;
// 0: walk to *leg on the shared edge first. When the two boxes share no edge
// and no edge pair overlaps even as vertical ranges, *leg is the point of next
// nearest to `from` (result 0), so the walk still moves towards next and ends.
int findBoxPathTowards(const WalkBox& current, const WalkBox& next, bool nextIsDestination, BoxPoint from,
                       BoxPoint to, BoxPoint* leg);

enum class BoxMatrixStatus { kOk, kVertexHeapOverflow, kMatrixOverflow };

// Writes the matrix rows of `count` boxes (at most kMaxWalkBoxes) into rows
// (capacity kBoxMatrixRowBytes): per box a 0xFF and its (first, last, next)
// triplets, a disabled box as 0xFF, i, i, i; then the final 0xFF. cost
// (kBoxCostBytes) and vertexHeap (kVertexHeapBytes) are the work areas.
// *written counts the bytes written, also when the rows overflow.
BoxMatrixStatus computeBoxMatrixRows(const WalkBox* boxes, int count, uint8_t* cost, uint8_t* vertexHeap,
                                     uint8_t* rows, uint32_t* written);

}  // namespace vrask
