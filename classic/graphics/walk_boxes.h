#pragma once
// The current room's walk boxes as the engine reaches them: boxes resource 2
// (the room's "BOXD" copy) and the box matrix, boxes resource 1 (the room's
// "BOXM" copy, or the matrix buildBoxMatrix computed). Every read goes through
// the resource table and is checked against the block's size, so a short or
// damaged block stops the engine with a message instead of reading past it.
//
// Choices where the data leaves the behaviour open:
// - A room without a boxes block has no boxes (count 0); without a matrix
//   block getNextBox answers 0 (no way).
// - A boxes block with more than 64 boxes is refused (fatal) when it is used:
//   the matrix work tables hold 64 boxes.
// - adjustXYToBeInBox with no usable box (none, all disabled, or all too far
//   for the saturated distance) returns the point itself with box 0.
// - findPathTowards for boxes that share no edge and whose edges never overlap
//   as vertical ranges: result 0 with the point of the next box nearest to the
//   actor, so that the walk moves on and ends.

#include <cstdint>

#include "classic/graphics/walk_box_geometry.h"

namespace vrask {

struct BoxCorners {
  BoxPoint ul, ur, lr, ll;
};

struct BoxAdjustment {
  int x = 0;
  int y = 0;
  int box = 0;
};

int getBoxCount();                            // 0 without a boxes block; fatal above 64 or when cut short
int getBoxFlags(int box);                     // every box query: fatal "illegal box %d" outside 0..count-1
void setBoxFlags(int box, int value);         // stores the low byte
int getBoxMask(int box);
int getBoxScale(int box);                     // u16: 0-255, or 0x8000 | (scale table - 1)
BoxCorners getBoxCorners(int box);
bool checkXYInBoxBounds(int box, int x, int y);   // box 0 is never a box for a point
ClosestPoint getClosestPtOnBox(int box, int x, int y);
// The point moved into the nearest usable box; actor 0 and actors that ignore
// boxes keep the point with box 0.
BoxAdjustment adjustXYToBeInBox(int actor, int x, int y);
int getNextBox(int from, int to);             // first box on the way, 0 when there is none
bool boxesAdjacent(int a, int b);
void buildBoxMatrix();                        // rebuilds boxes resource 1 from the current flags
// The leg of the actor's walk from its position towards (destX, destY) in box
// destination, through box next: 1 walk straight to the destination, 0 walk to
// *leg on the edge shared with next first.
int findPathTowards(int actor, int current, int next, int destination, int destX, int destY, BoxPoint* leg);

}  // namespace vrask
