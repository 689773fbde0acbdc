#include "classic/graphics/walk_box_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace vrask {
namespace {

// An axis-aligned box from (x1, y1) to (x2, y2), corners clockwise on screen.
WalkBox rect(int x1, int y1, int x2, int y2, uint8_t flags = 0) {
  WalkBox box;
  box.ul = {x1, y1};
  box.ur = {x2, y1};
  box.lr = {x2, y2};
  box.ll = {x1, y2};
  box.flags = flags;
  return box;
}

WalkBox quad(BoxPoint ul, BoxPoint ur, BoxPoint lr, BoxPoint ll) {
  WalkBox box;
  box.ul = ul;
  box.ur = ur;
  box.lr = lr;
  box.ll = ll;
  return box;
}

TEST(WalkBoxGeometryTest, RecordRoundTripsFieldByField) {
  const uint8_t bytes[20] = {0xF6, 0xFF, 0x64, 0x00, 0xC8, 0x00, 0x64, 0x00, 0xDC, 0x00,
                             0x8C, 0x00, 0x00, 0x00, 0x8C, 0x00, 0x03, 0xA8, 0x01, 0x80};
  const WalkBox box = readWalkBox(bytes);
  EXPECT_EQ(box.ul, (BoxPoint{-10, 100}));
  EXPECT_EQ(box.ur, (BoxPoint{200, 100}));
  EXPECT_EQ(box.lr, (BoxPoint{220, 140}));
  EXPECT_EQ(box.ll, (BoxPoint{0, 140}));
  EXPECT_EQ(box.mask, 3);
  EXPECT_EQ(box.flags, 0xA8);
  EXPECT_EQ(box.scale, 0x8001);
  uint8_t written[20] = {};
  writeWalkBox(box, written);
  EXPECT_EQ(std::vector<uint8_t>(written, written + 20), std::vector<uint8_t>(bytes, bytes + 20));
}

TEST(WalkBoxGeometryTest, PointInBoxIncludesEdgesAndHonoursSlantedSides) {
  const WalkBox trapezoid = quad({20, 0}, {80, 0}, {100, 40}, {0, 40});
  const WalkBox segment = quad({0, 0}, {0, 0}, {40, 40}, {40, 40});  // squashed onto a diagonal
  struct Case {
    const WalkBox* box;
    int x, y;
    bool inside;
  } cases[] = {
      {&trapezoid, 50, 20, true},   {&trapezoid, 50, 0, true},    // on the upper edge
      {&trapezoid, 100, 40, true},  {&trapezoid, 0, 40, true},    // corners
      {&trapezoid, 10, 20, true},   {&trapezoid, 9, 20, false},   // on / just off the slanted left side
      {&trapezoid, 90, 20, true},   {&trapezoid, 91, 20, false},  // on / just off the slanted right side
      {&trapezoid, 50, 41, false},  {&trapezoid, 101, 40, false},
      {&segment, 20, 20, true},     {&segment, 21, 20, true},     // 1 away from its closest point 20,20
      {&segment, 22, 20, true},     {&segment, 24, 20, false},    // 22,20 is 2 away; 24,20 lies 8 away
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pointInWalkBox(*c.box, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST(WalkBoxGeometryTest, ClosestPointOnSegmentsIsClampedAndItsDistanceSaturates) {
  struct Case {
    BoxPoint p1, p2;
    int x, y;
    ClosestPoint expected;
  } cases[] = {
      {{10, 0}, {10, 50}, 0, 20, {10, 20, 100}},         // vertical
      {{10, 0}, {10, 50}, 0, 70, {10, 50, 500}},         // beyond the lower end
      {{0, 30}, {60, 30}, 70, 30, {60, 30, 100}},        // horizontal, beyond the right end
      {{0, 0}, {40, 40}, 40, 0, {20, 20, 800}},          // diagonal, steep branch
      {{0, 0}, {80, 40}, 43, 40, {50, 25, 274}},         // shallow branch: 50.4 truncates to 50
      {{0, 0}, {80, 40}, -20, 10, {0, 0, 500}},          // clamped to the first end
      {{0, 0}, {0, 10}, 300, 5, {0, 5, kBoxFarDistance}},  // 256 or more apart
      {{0, 0}, {0, 10}, 200, 200, {0, 10, kBoxFarDistance}},  // sum above 0xFFFF
      {{5, 5}, {5, 5}, 8, 9, {5, 5, 25}},                // a single point
  };
  for (const Case& c : cases) {
    const ClosestPoint got = closestPointOnSegment(c.p1, c.p2, c.x, c.y);
    EXPECT_EQ(got.x, c.expected.x) << c.x << "," << c.y;
    EXPECT_EQ(got.y, c.expected.y) << c.x << "," << c.y;
    EXPECT_EQ(got.distance, c.expected.distance) << c.x << "," << c.y;
  }
  // The first nearest edge wins: upper before left for a point off the corner.
  const ClosestPoint corner = closestPointOnBox(rect(10, 10, 50, 50), 0, 0);
  EXPECT_EQ(corner.x, 10);
  EXPECT_EQ(corner.y, 10);
  EXPECT_EQ(corner.distance, 200);
}

TEST(WalkBoxGeometryTest, AdjacencyNeedsASharedStretchOfALine) {
  const WalkBox left = rect(0, 0, 10, 10);
  const WalkBox point = quad({10, 10}, {10, 10}, {10, 10}, {10, 10});
  struct Case {
    const char* name;
    WalkBox other;
    bool adjacent;
  } cases[] = {
      {"shared vertical edge", rect(10, 5, 20, 30), true},
      {"shared horizontal edge", rect(2, 10, 6, 20), true},
      {"touching at a corner only", rect(10, 10, 20, 20), false},
      {"a single-point box on the corner", point, true},
      {"same line, ranges apart", rect(10, 11, 20, 20), false},
      {"disabled", rect(10, 5, 20, 30, kBoxDisabled), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walkBoxesAdjacent(left, c.other), c.adjacent) << c.name;
    EXPECT_EQ(walkBoxesAdjacent(c.other, left), c.adjacent) << c.name;
  }
  EXPECT_FALSE(walkBoxesAdjacent(rect(0, 0, 10, 10, kBoxDisabled), rect(10, 0, 20, 10)));
}

std::vector<uint8_t> matrixRows(const std::vector<WalkBox>& boxes) {
  std::vector<uint8_t> cost(kBoxCostBytes), heap(kVertexHeapBytes), rows(kBoxMatrixRowBytes);
  uint32_t written = 0;
  EXPECT_EQ(computeBoxMatrixRows(boxes.data(), static_cast<int>(boxes.size()), cost.data(), heap.data(), rows.data(),
                                 &written),
            BoxMatrixStatus::kOk);
  rows.resize(written);
  return rows;
}

TEST(WalkBoxGeometryTest, MatrixRowsForThreeBoxesInARow) {
  std::vector<WalkBox> boxes = {rect(0, 0, 10, 10), rect(10, 0, 20, 10), rect(20, 0, 30, 10)};
  EXPECT_EQ(matrixRows(boxes), (std::vector<uint8_t>{0xFF, 0, 0, 0, 1, 2, 1,           //
                                                     0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 2,  //
                                                     0xFF, 0, 1, 1, 2, 2, 2,           //
                                                     0xFF}));
  boxes[1].flags = kBoxDisabled;
  EXPECT_EQ(matrixRows(boxes), (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 1, 1, 1, 0xFF, 2, 2, 2, 0xFF}));
}

TEST(WalkBoxGeometryTest, MatrixRunsBreakAtUnreachableBoxesAndFollowShortestWays) {
  // 0-1-2 in a row, 3 far away, 4 right of 2: from 0 everything goes through
  // 1, but 3 cannot be reached and splits the run.
  const std::vector<WalkBox> boxes = {rect(0, 0, 10, 10), rect(10, 0, 20, 10), rect(20, 0, 30, 10),
                                      rect(100, 100, 110, 110), rect(30, 0, 40, 10)};
  const std::vector<uint8_t> rows = matrixRows(boxes);
  const std::vector<uint8_t> firstRow(rows.begin(), rows.begin() + 10);
  EXPECT_EQ(firstRow, (std::vector<uint8_t>{0xFF, 0, 0, 0, 1, 2, 1, 4, 4, 1}));
}

TEST(WalkBoxGeometryTest, MatrixTakesTheFirstOfEqualWaysOnATwoByTwoLayout) {
  // 0 1   Diagonal boxes touch only at a corner, so each is two steps from the
  // 2 3   other by two ways of equal length. The way through the lower-numbered
  //       neighbour wins: it is settled first, and the other only ties with it.
  const std::vector<WalkBox> boxes = {rect(0, 0, 10, 10), rect(10, 0, 20, 10), rect(0, 10, 10, 20),
                                      rect(10, 10, 20, 20)};
  EXPECT_EQ(matrixRows(boxes), (std::vector<uint8_t>{0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 1,  // 0 to 3 through 1
                                                     0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 0, 3, 3, 3,  // 1 to 2 through 0
                                                     0xFF, 0, 1, 0, 2, 2, 2, 3, 3, 3,           // 2 to 1 through 0
                                                     0xFF, 0, 1, 1, 2, 2, 2, 3, 3, 3,           // 3 to 0 through 1
                                                     0xFF}));
}

TEST(WalkBoxGeometryTest, MatrixThatPassesItsBytesOverflows) {
  // Identical boxes are all adjacent, so every row lists every box: n x (1 + 3n) + 1 bytes.
  std::vector<WalkBox> boxes(25, rect(0, 0, 10, 10));
  EXPECT_EQ(matrixRows(boxes).size(), 25u * 76u + 1u);
  boxes.push_back(rect(0, 0, 10, 10));
  std::vector<uint8_t> cost(kBoxCostBytes), heap(kVertexHeapBytes), rows(kBoxMatrixRowBytes);
  uint32_t written = 0;
  EXPECT_EQ(computeBoxMatrixRows(boxes.data(), 26, cost.data(), heap.data(), rows.data(), &written),
            BoxMatrixStatus::kMatrixOverflow);
  EXPECT_EQ(written, kBoxMatrixRowBytes);
}

TEST(WalkBoxGeometryTest, PathCrossesASharedVerticalEdge) {
  const WalkBox current = rect(0, 0, 10, 10);
  const WalkBox next = rect(10, 2, 30, 6);
  struct Case {
    const char* name;
    bool nextIsDestination;
    BoxPoint from, to;
    int result;
    BoxPoint leg;
  } cases[] = {
      // q = (4 - 9) x (10 - 5) / (25 - 5) = -1: y 8, clamped to the shared stretch.
      {"aimed crossing outside the shared stretch", true, {5, 9}, {25, 4}, 0, {10, 6}},
      // q = -10 / 20 truncates to 0 with mixed signs and becomes -1: y 4 needs no clamping.
      {"straight walk", true, {5, 5}, {25, 3}, 1, {}},
      {"level walk keeps the -1 step", true, {5, 4}, {25, 4}, 1, {}},
      {"the -1 step leaves the stretch at its end", true, {5, 2}, {25, 2}, 0, {10, 2}},
      {"next box is not the destination", false, {5, 9}, {25, 4}, 0, {10, 6}},
      {"not the destination, inside the stretch", false, {5, 3}, {25, 4}, 0, {10, 3}},
  };
  for (const Case& c : cases) {
    BoxPoint leg{-1, -1};
    EXPECT_EQ(findBoxPathTowards(current, next, c.nextIsDestination, c.from, c.to, &leg), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(leg, c.leg) << c.name;
    }
  }
}

TEST(WalkBoxGeometryTest, PathCrossesASharedHorizontalEdge) {
  const WalkBox current = rect(0, 0, 10, 10);
  const WalkBox next = rect(4, 10, 8, 20);
  BoxPoint leg{-1, -1};
  // x = 1 + 6 x 5 / 10 = 4, inside the shared stretch 4..8.
  EXPECT_EQ(findBoxPathTowards(current, next, true, {1, 5}, {7, 15}, &leg), 1);
  // x = 1 + 4 x 5 / 14 = 2, clamped to 4.
  EXPECT_EQ(findBoxPathTowards(current, next, true, {1, 5}, {5, 19}, &leg), 0);
  EXPECT_EQ(leg, (BoxPoint{4, 10}));
  EXPECT_EQ(findBoxPathTowards(current, next, false, {9, 5}, {5, 19}, &leg), 0);
  EXPECT_EQ(leg, (BoxPoint{8, 10}));
}

TEST(WalkBoxGeometryTest, PathWithoutASharedEdgeEnds) {
  const WalkBox current = rect(0, 0, 10, 10);
  BoxPoint leg{-1, -1};
  // Right edges overlap as vertical ranges (5..10): the crossing uses current's edge x.
  EXPECT_EQ(findBoxPathTowards(current, rect(20, 5, 30, 15), false, {5, 2}, {25, 12}, &leg), 0);
  EXPECT_EQ(leg, (BoxPoint{10, 5}));
  // No edge pair overlaps at all: head for the nearest point of the next box.
  EXPECT_EQ(findBoxPathTowards(current, rect(50, 20, 60, 30), true, {5, 5}, {55, 25}, &leg), 0);
  EXPECT_EQ(leg, (BoxPoint{50, 20}));
}

}  // namespace
}  // namespace vrask
