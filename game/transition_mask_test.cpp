/*
 * Checks how a transition record becomes clip-space rectangles. Screen fractions with y growing
 * downwards turn into x * 2 - 1 and 1 - y * 2: the box corner (0.1, 0.3) is expected at (-0.8,
 * 0.4).
 */
#include "game/transition_mask.h"

#include <gtest/gtest.h>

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
  // Copied from the box, so both the kind and the single-box flag are set and their precedence is
  // put to the test.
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
  // In the bands case the left and right bands run the full height and so overlap the top and
  // bottom ones in the corners.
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
