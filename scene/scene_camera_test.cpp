/*
 * Checks the camera easing, the seeded scroll offsets, the two projections and the state that
 * SceneView carries between frames. Tables pin the results of single calls, and a 600-frame loop
 * checks the camera's approach as a whole. Repeated Prepare calls on one view check what depends
 * on earlier frames.
 */
#include "scene/scene_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct CameraCase {
  const char* name;
  float camera;
  float target;
  bool snap;
  float seconds;
  float expected;
};

TEST(ScrollCameraTest, JumpsEasesAndNeverOvershoots) {
  // The jump test is strict, so 141 units jump and exactly 140 still ease. Eight units are half
  // the ease distance: smoothstep(0.5) = 0.5, 40 units per second, 0.4 in 0.01 s. Four units give
  // smoothstep(0.25) = 0.15625, 12.5 per second, 1.25 in 0.1 s.
  const CameraCase cases[] = {
      {"snap jumps however near", 10.0f, 12.0f, true, 0.016f, 12.0f},
      {"141 units right jumps", 0.0f, 141.0f, false, 0.016f, 141.0f},
      {"141 units left jumps", 200.0f, 59.0f, false, 0.016f, 59.0f},
      {"140 units moves at 80 per second", 0.0f, 140.0f, false, 0.5f, 40.0f},
      {"140 units left moves at 80 per second", 140.0f, 0.0f, false, 0.25f, 120.0f},
      {"half the ease distance halves the speed", 0.0f, 8.0f, false, 0.01f, 0.4f},
      {"smoothstep of a quarter", 10.0f, 6.0f, false, 0.1f, 8.75f},
      {"a long frame stops on the target", 0.0f, 8.0f, false, 1.0f, 8.0f},
      {"a long frame stops on the target leftwards", 50.0f, 45.0f, false, 2.0f, 45.0f},
      {"on the target it stays", 33.0f, 33.0f, false, 1.0f, 33.0f},
  };
  for (const CameraCase& c : cases) {
    EXPECT_NEAR(scene::ScrollCamera(c.camera, c.target, c.snap, c.seconds), c.expected, 1e-4f) << c.name;
  }
}

TEST(ScrollCameraTest, ConvergesWithoutPassingTheTarget) {
  float camera = 0.0f;
  for (int frame = 0; frame < 600; ++frame) {
    const float next = scene::ScrollCamera(camera, 100.0f, false, 1.0f / 60.0f);
    ASSERT_GE(next, camera);
    ASSERT_LE(next, 100.0f);
    // 80 / 60 = 1.333 units is the most one frame may add; the slack absorbs float rounding.
    ASSERT_LE(next - camera, 80.0f / 60.0f + 1e-4f);
    camera = next;
  }
  EXPECT_NEAR(camera, 100.0f, 0.15f);  // the smoothstep tail closes in slowly: about 0.11 left after 10 s
}

// The smoothstep polynomial multiplied out, without the clamp, so it serves fractions from 0 to 1;
// the -400 row states -320 outright.
float Smooth(float f) { return 3 * f * f - 2 * f * f * f; }

struct EaseCase {
  const char* name;
  bool horizontal;
  int32_t target;
  int32_t state;
  int32_t expectedState;
  float expected;
};

TEST(EaseOffsetTest, SeedsStepsAndEases) {
  // -296 is 16 away from -312 and the state moves only 8, to -304. For -400 the seed is 40 x (-400
  // / 39) = -400, so the step is 0, and 400 / 320 clamps to 1. Vertically 140 / 17 = 8 seeds 144,
  // and a step of -4 gives 140 with a positive result.
  const EaseCase cases[] = {
      {"first -312 seeds at -320 and steps back", true, -312, 0, -312, -Smooth(312.0f / 320.0f) * 320.0f},
      {"first +312 mirrors it", true, 312, 0, 312, Smooth(312.0f / 320.0f) * 320.0f},
      {"later frames step at most 8", true, -296, -312, -304, -Smooth(304.0f / 320.0f) * 320.0f},
      {"towards zero from -16", true, 0, -16, -8, -Smooth(8.0f / 320.0f) * 320.0f},
      {"idle stays at zero", true, 0, 0, 0, 0.0f},
      {"beyond the range clamps, a zero step counts as negative", true, -400, 0, -400, -320.0f},
      {"vertical seeds with 18 / 17 and steps 4", false, 140, 0, 140, Smooth(140.0f / 144.0f) * 144.0f},
      {"vertical later frames step at most 4", false, 0, -100, -96, -Smooth(96.0f / 144.0f) * 144.0f},
  };
  for (const EaseCase& c : cases) {
    int32_t state = c.state;
    const float result =
        c.horizontal ? scene::EaseScrollOffsetX(c.target, &state) : scene::EaseScrollOffsetY(c.target, &state);
    EXPECT_EQ(state, c.expectedState) << c.name;
    EXPECT_NEAR(result, c.expected, 1e-3f) << c.name;
  }
  int32_t state = 0;
  // 312 / 320 = 0.975 smooths to 0.99816, which is 319.41 units.
  EXPECT_NEAR(scene::EaseScrollOffsetX(-312, &state), -319.4f, 0.05f);
}

// The z of 5 shows that the depth is dropped; w = 1 lets the translation act.
qon::Vector4 Project(const qon::Matrix4& m, float x, float y) { return m.Transform(qon::Vector4(x, y, 5.0f, 1.0f)); }

TEST(SceneProjectionTest, VisibleWidthFollowsTheClassicAspect) {
  const float aspect = 1822.0f / 985.0f;
  EXPECT_NEAR(scene::VisibleRoomWidth(144.0f, aspect), 320.0f, 0.5f);
  EXPECT_NEAR(scene::VisibleRoomWidth(200.0f, aspect), 444.0f, 0.5f);
}

TEST(SceneProjectionTest, CentresTheClassicViewAndPutsTheTopRowAtTheTop) {
  scene::SceneView view;
  view.Prepare(1822.0f, 985.0f, 0.016f, 200.0f, 0, 0, 200.0f, 0.0f);
  EXPECT_FLOAT_EQ(view.cameraX, 200.0f);  // the first frame snaps
  const float w = scene::VisibleRoomWidth(200.0f, 1822.0f / 985.0f);
  // The camera's x lies (w - 320) / 2 units in from the left edge, which is clip -320 / w.
  const qon::Vector4 left = Project(view.projection, 200.0f, 0.0f);
  const qon::Vector4 right = Project(view.projection, 520.0f, 200.0f);
  EXPECT_NEAR(left.x, -320.0f / w, 1e-4f);
  EXPECT_NEAR(right.x, 320.0f / w, 1e-4f);
  EXPECT_NEAR(left.y, 1.0f, 1e-5f);
  EXPECT_NEAR(right.y, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(left.z, 0.0f);
}

TEST(SceneProjectionTest, SavedPictureLiesOneScreenToTheSideItLeavesBy) {
  struct Case {
    int32_t scroll;
    // Zero scroll takes -320, as only a negative offset gives +320.
    float side;
  } cases[] = {{-312, 320.0f}, {312, -320.0f}, {0, -320.0f}};
  for (const Case& c : cases) {
    scene::SceneView view;
    view.Prepare(1822.0f, 985.0f, 0.016f, 40.0f, c.scroll, 0, 144.0f, 600.0f);
    for (float s : {0.0f, 10.0f, 320.0f}) {
      const qon::Vector4 saved = Project(view.savedProjection, 600.0f + s, 50.0f);
      const qon::Vector4 room = Project(view.projection, 40.0f + s + c.side, 50.0f);
      EXPECT_NEAR(saved.x, room.x, 1e-4f) << c.scroll << " " << s;
      EXPECT_NEAR(saved.y, room.y, 1e-5f) << c.scroll << " " << s;
    }
  }
}

TEST(SceneViewTest, SnapsOnceThenEasesAndReportsTheEndOfTheScroll) {
  scene::SceneView view;
  EXPECT_EQ(view.skip, 1);  // cleared by the scene's first actor update, not here
  EXPECT_FALSE(view.Prepare(1822.0f, 985.0f, 0.5f, 300.0f, 0, 0, 144.0f, 0.0f));
  EXPECT_EQ(view.snap, 0);
  EXPECT_FLOAT_EQ(view.cameraX, 300.0f);
  view.Prepare(1822.0f, 985.0f, 0.5f, 200.0f, 0, 0, 144.0f, 0.0f);
  EXPECT_FLOAT_EQ(view.cameraX, 260.0f);  // 100 away: no jump, 40 units in half a second

  // A short scroll of -16 back to 0 (the seed truncates to 0 here): the end
  // is reported once, on the frame the eased offset comes back to 0.
  const int32_t offsets[4] = {-16, -8, 0, 0};
  // The state runs -8, -8, 0, 0, so the offset returns to 0 on the third call; on the fourth the
  // previous offset is already 0.
  const bool expectedEnd[4] = {false, false, true, false};
  for (int i = 0; i < 4; ++i) {
    // The target equals the camera's x and no time passes, so only the scroll state moves.
    EXPECT_EQ(view.Prepare(1822.0f, 985.0f, 0.0f, 260.0f, offsets[i], 0, 144.0f, 0.0f), expectedEnd[i]) << i;
  }
  EXPECT_EQ(view.easeStateX, 0);
}

}  // namespace
