/*
 * Runs the held-frame rule through a sequence of rooms and checks the colours and bounds against a
 * small snapshot and a table.
 */
#include "scene/scene_queue_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneQueueRulesTest, HoldsTheFrameFromRoom94To59UntilActor2IsBuilt) {
  struct Step {
    int32_t room;
    bool actor2;
    bool held;
  } steps[] = {
      {94, false, false}, {59, false, true}, {59, false, true},  // still 94 remembered
      {59, true, false},  {59, false, false},                    // 59 stored now
      {94, true, false},  {58, false, false},
  };
  int32_t last = 0;
  // The same last is carried through the steps, so their order matters: (59, false) is held after
  // 94 but not once (59, true) has stored 59.
  for (const Step& s : steps) EXPECT_EQ(scene::HoldsLastFrame(&last, s.room, s.actor2), s.held) << s.room;
  EXPECT_EQ(last, 58);
}

TEST(SceneQueueRulesTest, LayerAndObjectColours) {
  vrask::ClassicFrameSnapshot snapshot;
  // 102 / 255 = 0.4, the value expected in room 88.
  snapshot.uniformIntensity = 102;
  for (int i = 0; i < 256; ++i) snapshot.ratios[i][0] = snapshot.ratios[i][1] = snapshot.ratios[i][2] = 1.0f;
  snapshot.presentationRoom = 87;
  EXPECT_FLOAT_EQ(scene::LayerColour(snapshot).r, 1.0f);
  snapshot.presentationRoom = 88;
  const qon::Colour layer = scene::LayerColour(snapshot);
  EXPECT_FLOAT_EQ(layer.r, 0.4f);
  EXPECT_FLOAT_EQ(layer.b, 0.4f);
  EXPECT_FLOAT_EQ(layer.a, 1.0f);

  EXPECT_FLOAT_EQ(scene::ObjectColour(snapshot, 253).a, 1.0f);
  EXPECT_NEAR(scene::ObjectColour(snapshot, 254).a, 84.0f / 87.0f, 1e-5f);
  snapshot.ratios[159][0] = snapshot.ratios[188][0] = 0.0f;  // outside 160-187: no effect
  // One of the 84 ratios falls to 0, so the sum drops to 83.
  snapshot.ratios[170][1] = 0.0f;
  EXPECT_NEAR(scene::ObjectColour(snapshot, 254).a, 83.0f / 87.0f, 1e-5f);
  EXPECT_FLOAT_EQ(scene::ObjectColour(snapshot, 254).r, 1.0f);
}

TEST(SceneQueueRulesTest, ObjectBoundsRoundTheImageOffset) {
  // In the second row 2.5 rounds to 3 and -1.5 to -2, so x = 10 + 3 x 0.5 = 11.5 and y = 20 - 2 x
  // 2 = 16; the size is scaled without rounding.
  struct Case {
    qon::Vector2 position, scale;
    TwoDee::Rect expected;
  } cases[] = {
      {{2.4f, 3.6f}, {1, 1}, {12, 24, 6, 8}},
      {{2.5f, -1.5f}, {0.5f, 2}, {11.5f, 16, 3, 16}},
      {{0, 0}, {1, 1}, {10, 20, 6, 8}},
  };
  for (const Case& c : cases) {
    const TwoDee::Rect r = scene::ObjectBounds(10, 20, c.position, qon::Vector2(6, 8), c.scale);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
}

}  // namespace
