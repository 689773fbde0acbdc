/*
 * Drives TouchInput with scripted fingers and a clock that moves only when told, then checks what
 * TouchQuery finds after each poll. Each step sets the fingers, advances the clock and polls, in
 * that order, because a poll stamps its records with the time it finds. The tap and pinch tables
 * build a new tracker for each case, while the other tests share the fixture's tracker across
 * their polls.
 */
#include "game/input/touch_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/input/input_fakes_for_tests.h"
#include "render/render_device.h"

namespace {

class TouchInputTest : public ::testing::Test {
 protected:
  // Any value but 0 will do: Poll takes 0 as no touch device.
  void SetUp() override { reads_.device = 7; }

  // One poll after `ms` of process time with these fingers on the surface.
  void Poll(uint32_t ms, std::vector<TouchPoint> fingers) {
    clock_.Advance(ms);
    reads_.fingers = std::move(fingers);
    touch_.Poll(static_cast<float>(ms) / 1000.0f);
  }
  bool Finds(int32_t kind) { return query_.Find(&touch_, kind); }

  ScopedTestClock clock_;
  FakeDeviceReads reads_;
  TouchInput touch_{&reads_};
  TouchQuery query_;
};

TEST_F(TouchInputTest, AShortStillTouchIsATapInTheFrameOfTheLift) {
  struct Case {
    uint32_t heldMs;
    float moved;
    bool tap;
  };
  const Case cases[] = {
      {200, 0.0f, true}, {250, 0.0f, true}, {260, 0.0f, false}, {200, 0.015f, true}, {200, 0.03f, false},
  };
  for (const Case& c : cases) {
    TouchInput touch(&reads_);
    reads_.fingers = {{5, 0.5f, 0.5f}};
    clock_.Advance(16);
    touch.Poll(0.016f);
    EXPECT_TRUE(query_.Find(&touch, TouchQuery::kBegan));
    // The move needs a poll of its own before the lift, since the lifting poll no longer sees the
    // finger and the record keeps its last position.
    reads_.fingers = {{5, 0.5f + c.moved, 0.5f}};
    // Together with the 16 ms before the lift this makes the touch last heldMs: for 200, 184 + 16.
    // The seconds passed to Poll do not matter here, as taps are judged by the stamps.
    clock_.Advance(c.heldMs - 16);
    touch.Poll(0.016f);
    EXPECT_FALSE(query_.Find(&touch, TouchQuery::kBegan));
    EXPECT_TRUE(query_.Find(&touch, TouchQuery::kTouching));
    reads_.fingers.clear();
    clock_.Advance(16);
    touch.Poll(0.016f);  // lifted: the touch lasted heldMs
    EXPECT_TRUE(query_.Find(&touch, TouchQuery::kEnded)) << c.heldMs;
    EXPECT_EQ(query_.Find(&touch, TouchQuery::kTap), c.tap) << c.heldMs << " ms, moved " << c.moved;
    clock_.Advance(16);
    touch.Poll(0.016f);
    EXPECT_FALSE(query_.Find(&touch, TouchQuery::kTap)) << "only in the frame of the lift";
  }
}

TEST_F(TouchInputTest, TwoFingersAreTrackedAndAThirdIsIgnored) {
  Poll(16, {{1, 0.1f, 0.1f}, {2, 0.2f, 0.2f}, {3, 0.3f, 0.3f}});
  EXPECT_EQ(touch_.GetTakenCount(), 2);
  ASSERT_TRUE(Finds(TouchQuery::kTouching));
  EXPECT_EQ(query_.Count(), 2);
  EXPECT_EQ(query_.First()->id, 1);
  EXPECT_EQ(query_.Next()->id, 2);
  EXPECT_EQ(query_.Next(), nullptr);
  // Finger 1 lifts: finger 3 takes its record in the next poll.
  Poll(16, {{2, 0.2f, 0.2f}, {3, 0.3f, 0.3f}});
  // Finger 1 was released only after the matching loop, so finger 3 found both records taken in
  // this poll.
  EXPECT_TRUE(Finds(TouchQuery::kEnded));
  EXPECT_EQ(query_.First()->id, 1);
  Poll(16, {{2, 0.2f, 0.25f}, {3, 0.3f, 0.3f}});
  ASSERT_TRUE(Finds(TouchQuery::kBegan));
  EXPECT_EQ(query_.First()->id, 3);
  EXPECT_FLOAT_EQ(touch_.GetFinger(1).position.y, 0.25f);
  // The poll that first sees a finger sets its held time to 0; the two later polls add 0.016 each.
  EXPECT_NEAR(touch_.GetFinger(1).heldSeconds, 0.032f, 1e-6f);
}

TEST_F(TouchInputTest, WithoutATouchDeviceTheFingersKeepTheirState) {
  Poll(16, {{1, 0.4f, 0.4f}});
  reads_.device = 0;
  Poll(16, {});
  EXPECT_TRUE(Finds(TouchQuery::kTouching));
  // The count is cleared before the device is looked up, while the records are left alone.
  EXPECT_EQ(touch_.GetTakenCount(), 0);
}

TEST_F(TouchInputTest, PinchAndSpreadByTheMovingFinger) {
  struct Case {
    float fromX, toX;  // the moving finger; the other stays at x 0.5
    bool second;       // the moving finger is the second record
    bool pinch, spread;
  };
  const Case cases[] = {
      {0.2f, 0.3f, false, true, false},    // 0.1 towards the other
      {0.2f, 0.1f, false, false, true},    // 0.1 away from it
      {0.8f, 0.7f, true, true, false},
      {0.8f, 0.9f, true, false, true},
      {0.2f, 0.27f, false, false, false},  // 0.07: not far enough
      {0.2f, 0.5f, false, false, false},   // onto the other finger: no direction, nothing
  };
  for (const Case& c : cases) {
    // With a shared tracker, fingers 10 and 11 would still be active from the case before and
    // would keep its start positions.
    TouchInput touch(&reads_);
    const TouchPoint still{10, 0.5f, 0.5f};
    auto fingers = [&](float x) {
      const TouchPoint moving{11, x, 0.5f};
      // Free records are filled in reading order, so this order decides which record the moving
      // finger gets, and so which branch of the gesture test runs.
      return c.second ? std::vector<TouchPoint>{still, moving} : std::vector<TouchPoint>{moving, still};
    };
    reads_.fingers = fingers(c.fromX);
    clock_.Advance(16);
    touch.Poll(0.016f);
    reads_.fingers = fingers(c.toX);
    clock_.Advance(16);
    touch.Poll(0.016f);
    EXPECT_EQ(query_.Find(&touch, TouchQuery::kPinch), c.pinch) << c.fromX << " -> " << c.toX;
    EXPECT_EQ(query_.Find(&touch, TouchQuery::kSpread), c.spread) << c.fromX << " -> " << c.toX;
  }
}

TEST_F(TouchInputTest, OneFingerFindsNoPinchAndUnknownKindsFindNothing) {
  Poll(16, {{1, 0.1f, 0.1f}});
  // The finger moves 0.4, well past the 0.08 a gesture needs, so only the lack of a second finger
  // prevents an answer.
  Poll(16, {{1, 0.5f, 0.1f}});
  EXPECT_FALSE(Finds(TouchQuery::kPinch));
  EXPECT_FALSE(Finds(TouchQuery::kSpread));
  EXPECT_FALSE(Finds(4));
  EXPECT_FALSE(query_.Find(nullptr, TouchQuery::kTouching));
}

TEST_F(TouchInputTest, PixelPositionsFollowTheViewport) {
  Poll(16, {{1, 0.25f, 0.5f}});
  const qon::Vector2 pixels = touch_.GetFinger(0).GetPixelPosition();
  EXPECT_FLOAT_EQ(pixels.x, 0.25f * static_cast<float>(Renderer::GetViewportWidth()));
  EXPECT_FLOAT_EQ(pixels.y, 0.5f * static_cast<float>(Renderer::GetViewportHeight()));
}

}  // namespace
