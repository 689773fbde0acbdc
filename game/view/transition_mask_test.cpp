#include "game/view/transition_mask.h"

#include <gtest/gtest.h>

#include "classic/graphics/transition_record.h"

namespace {

TEST(TransitionMask, KindsGiveTheWholeScreenOneBoxOrFourBandsInClipSpace) {
  ClassicTransitionRecord open;  // the open rectangle: left 0.25, top 0.2, right 0.75, bottom 0.9
  open.activeCount = 1;
  open.values[3] = 0.2f;
  open.values[9] = 0.9f;
  open.values[14] = 0.25f;
  open.values[4] = 0.75f;
  ClassicTransitionRecord box = open;
  box.singleBox = 1;
  box.values[12] = 0.1f;  // corner (x 0.1, y 0.3) to corner (x 0.6, y 0.8)
  box.values[1] = 0.3f;
  box.values[6] = 0.6f;
  box.values[11] = 0.8f;
  ClassicTransitionRecord black = box;
  black.kind = ClassicTransitionRecord::kAllBlack;  // wins over the single box

  const struct {
    const char* what;
    ClassicTransitionRecord record;
    int32_t count;
    ClipRect rects[4];
  } cases[] = {
      {"black", black, 1, {{-1, 1, 1, -1}}},
      {"box", box, 1, {{-0.8f, 0.4f, 0.2f, -0.6f}}},
      {"bands",
       open,
       4,
       {{-1, 1, 1, 0.6f}, {-1, -0.8f, 1, -1}, {-1, 1, -0.5f, -1}, {0.5f, 1, 1, -1}}},
  };
  for (const auto& c : cases) {
    ClipRect got[4];
    ASSERT_EQ(TransitionMaskRects(c.record, got), c.count) << c.what;
    for (int32_t i = 0; i < c.count; ++i) {
      EXPECT_NEAR(got[i].left, c.rects[i].left, 1e-6) << c.what << i;
      EXPECT_NEAR(got[i].top, c.rects[i].top, 1e-6) << c.what << i;
      EXPECT_NEAR(got[i].right, c.rects[i].right, 1e-6) << c.what << i;
      EXPECT_NEAR(got[i].bottom, c.rects[i].bottom, 1e-6) << c.what << i;
    }
  }
}

}  // namespace

namespace {

// The engine's own writer makes the bytes: a box-wipe step whose four runs
// frame the rectangle x 0.25..0.75, y 0.2..0.9 leaves that rectangle open.
TEST(TransitionMask, TheEnginesRecordBytesReadBackIntoTheBandsAroundItsRuns) {
  vrask::TransitionRecord engine;
  engine.steps[0] = {0.25f, 0.1f, 0.75f, 0.2f};  // top run: the band above ends at its bottom
  engine.steps[1] = {0.75f, 0.1f, 0.8f, 0.9f};   // right run: the band begins at its left
  engine.steps[2] = {0.25f, 0.9f, 0.75f, 1.0f};  // bottom run: the band begins at its top
  engine.steps[3] = {0.2f, 0.1f, 0.25f, 0.9f};   // left run: the band ends at its right
  engine.stepCount = 4;
  engine.kind = 1;
  engine.pending = 0;
  uint8_t bytes[ClassicTransitionRecord::kBytes];
  vrask::writeTransitionRecord(engine, bytes);
  const ClassicTransitionRecord record = ReadClassicTransition(bytes);
  EXPECT_EQ(record.activeCount, 4);
  EXPECT_EQ(record.kind, 1);
  EXPECT_EQ(record.singleBox, 0);
  ClipRect rects[4];
  ASSERT_EQ(TransitionMaskRects(record, rects), 4);
  EXPECT_NEAR(rects[0].bottom, 0.6f, 1e-6);   // top band down to y 0.2
  EXPECT_NEAR(rects[1].top, -0.8f, 1e-6);     // bottom band from y 0.9
  EXPECT_NEAR(rects[2].right, -0.5f, 1e-6);   // left band to x 0.25
  EXPECT_NEAR(rects[3].left, 0.5f, 1e-6);     // right band from x 0.75

  engine.pending = 1;  // hiding the room: one box over the framed area
  vrask::writeTransitionRecord(engine, bytes);
  ASSERT_EQ(TransitionMaskRects(ReadClassicTransition(bytes), rects), 1);
  EXPECT_NEAR(rects[0].left, -0.6f, 1e-6);   // x 0.2, the left run's left
  EXPECT_NEAR(rects[0].top, 0.8f, 1e-6);     // y 0.1, the top run's top
  EXPECT_NEAR(rects[0].right, 0.6f, 1e-6);   // x 0.8, the right run's right
  EXPECT_NEAR(rects[0].bottom, -1.0f, 1e-6); // y 1.0, the bottom run's bottom
}

}  // namespace
