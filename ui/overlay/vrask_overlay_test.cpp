#include "ui/overlay/vrask_overlay.h"

#include <gtest/gtest.h>

#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_fakes_for_tests.h"
#include "ui/overlay/overlay_task_factory.h"

namespace {

class VraskOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrask::resetVraskState();
    input_.Init();
    host_.overlay = overlay_;
    // The screen 1280 x 720; the room picture drawn at (100, 50), 1080 x 620,
    // showing the classic view 320 x 200.
    host_.screenRect[0] = 100, host_.screenRect[1] = 50, host_.screenRect[2] = 1080, host_.screenRect[3] = 620;
    overlay_->SetPlayArea(0, 0, 1280, 720, 100, 50, 1180, 670);
    overlay_->Start();
  }
  void TearDown() override {
    input_.Shutdown();
    overlay_->Release();
  }
  // One frame as the shell runs it: the controller's update, then the overlay's frame logic.
  void Frame() {
    clock_.Advance(16);
    input_.BuildButtons();
    overlay_->UpdateInteraction(16);
  }
  static void EngineMouse(int* x, int* y) { vrask::hostGetMousePos(x, y); }

  ScopedTestClock clock_;
  FakeInputHost host_;
  FakeDeviceReads reads_;
  GameInputController input_{&host_, &reads_};
  UI::VraskOverlay* overlay_ = new UI::VraskOverlay(&input_);
};

TEST_F(VraskOverlayTest, TheVerbBarModeCarriesTheLook) {
  EXPECT_EQ(overlay_->GetControlMode(), 0x08u | 0x80u);
  host_.classicShown = true;
  EXPECT_EQ(overlay_->GetControlMode(), 0x08u | 0x40u);
  float x = 0, y = 0;
  overlay_->GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 640.0f) << "the cursor starts in the middle";
  EXPECT_EQ(y, 360.0f);
}

TEST_F(VraskOverlayTest, TheCursorStaysInThePlayArea) {
  struct Case {
    float x, y;
    bool dialog;
    float cx, cy;
  };
  const Case cases[] = {
      {0, 0, false, 100, 50},        {2000, 2000, false, 1180, 670}, {640, 700, false, 640, 670},
      {640, 700, true, 640, 700},    {0, 719, true, 100, 719},       {5000, -5, true, 1180, 0},
  };
  for (const Case& c : cases) {
    host_.dialogShowing = c.dialog;
    overlay_->SetCursor(c.x, c.y);
    float x = 0, y = 0;
    overlay_->GetCursorPosition(&x, &y);
    EXPECT_EQ(x, c.cx) << c.x << "," << c.y;
    EXPECT_EQ(y, c.cy) << c.x << "," << c.y;
  }
}

TEST_F(VraskOverlayTest, TheMouseMovesTheEngineMouseInRoomUnits) {
  struct Case {
    float x, y;
    int ex, ey;
  };
  const Case cases[] = {
      {640, 360, 160, 100},  // (540 x 320 / 1080, 310 x 200 / 620)
      {100, 50, 0, 0},
      {1180, 670, 319, 199},  // the far edges stay inside the view
      {20, 10, 0, 0},         // outside the picture: clamped into the play area first
      {104, 57, 1, 2},
  };
  for (const Case& c : cases) {
    input_.OnMouseMove(c.x, c.y);
    Frame();
    Frame();  // the queue's head is aged away
    int x = -1, y = -1;
    EngineMouse(&x, &y);
    EXPECT_EQ(x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(y, c.ey) << c.x << "," << c.y;
  }
  EXPECT_EQ(input_.GetInputMode() & GameInputController::kMouseMode, GameInputController::kMouseMode);
}

// While the remastered picture's eased camera catches up with the engine's
// (12 units behind it here), the pointer shows a room point 12 units further
// back in the engine's view; the classic picture and the earlier game show
// the engine's camera itself.
TEST_F(VraskOverlayTest, TheEngineMouseFollowsTheRoomPictureWhileItsCameraCatchesUp) {
  struct Case {
    const char* look;
    float x;
    bool classicShown, zindle;
    int ex;
  };
  const Case cases[] = {
      {"remastered", 640, false, false, 148}, {"remastered, left edge", 110, false, false, 0},
      {"classic", 640, true, false, 160},     {"earlier game", 640, false, true, 158},
  };
  host_.cameraLead = 12.0f;
  for (const Case& c : cases) {
    host_.classicShown = c.classicShown;
    host_.zindle = c.zindle;
    overlay_->SetCursor(c.x, 360.0f);
    overlay_->WriteMousePosition();
    int x = -1, y = -1;
    EngineMouse(&x, &y);
    EXPECT_EQ(x, c.ex) << c.look;
  }
}

TEST_F(VraskOverlayTest, ClicksBecomeTheEngineButtonsOnce) {
  struct Case {
    int32_t buttons;
    bool dialog;
    int latched;
  };
  const Case cases[] = {{1, false, 1}, {4, false, 2}, {2, false, 0}, {5, false, 3}, {1, true, 0}};
  for (const Case& c : cases) {
    host_.dialogShowing = c.dialog;
    vrask::vraskState().host.latchedButtons = 0;
    input_.OnMouseButton(c.buttons, 640, 360);
    Frame();
    EXPECT_EQ(vrask::vraskState().host.latchedButtons, c.latched) << c.buttons;
    EXPECT_EQ(overlay_->GetRequests(), 0u) << "cleared at the end of the frame logic";
    // The release latches nothing and leaves no button held.
    vrask::vraskState().host.latchedButtons = 0;
    vrask::vraskState().host.heldButtons = 3;
    input_.OnMouseButton(0, 640, 360);
    while (input_.GetInputState()->PeekPointerEvent() != nullptr) Frame();
    EXPECT_EQ(vrask::vraskState().host.latchedButtons, 0);
    EXPECT_EQ(vrask::vraskState().host.heldButtons, 0);
  }
}

TEST_F(VraskOverlayTest, APadMovesTheCursorWithTheSticksAndClicksWithA) {
  int16_t raw[PadState::kValueCount] = {};
  raw[13] = 32767;  // left stick right
  input_.GetPads().GetPad(0)->Apply(raw);
  host_.frameSeconds = 0.1f;
  Frame();
  float x = 0, y = 0;
  overlay_->GetCursorPosition(&x, &y);
  EXPECT_FLOAT_EQ(x, 640.0f + 1280.0f * 0.7f * 0.1f);
  raw[13] = 0;
  raw[0] = 32767;  // A: the primary click in the verb bar
  input_.GetPads().GetPad(0)->Apply(raw);
  Frame();
  EXPECT_EQ(vrask::vraskState().host.latchedButtons & 1, 1);
}

TEST_F(VraskOverlayTest, TheEarlierGameShiftsTheEngineMouse) {
  host_.zindle = true;
  input_.OnMouseMove(640, 360);
  Frame();
  int x = 0, y = 0;
  EngineMouse(&x, &y);
  EXPECT_EQ(x, 158);
  EXPECT_EQ(y, 93);
}

TEST(OverlayTaskFactoryTest, MakesTheOverlay) {
  FakeInputHost host;
  GameInputController input(&host);
  UI::OverlayTaskFactory factory(nullptr, nullptr, &input);
  GameplayOverlay* overlay = factory.CreateOverlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_STREQ(overlay->GetName().CStr(), "UI::VraskOverlay");
  overlay->Release();
}

}  // namespace
