// The cancel hint, the pause button and the art-unlock notice.
#include "ui/overlay/small_widgets.h"

#include <gtest/gtest.h>

#include "ui/overlay/overlay_fakes_for_tests.h"

namespace {

using UI::VraskOverlay;

class SmallWidgetsTest : public OverlayFixture {
 protected:
  // Overwrites the whole mode word, so no mode from an earlier case stays set.
  void SetInputMode(uint32_t mode) { *input_.GetInputModeWord() = mode; }
  // Changing the snapshot is not enough: UpdateHeldItemCursor must run afterwards for the overlay
  // to take over the held item.
  void HoldItem() {
    Snap().sentence.preposition = 1;
    Snap().sentence.objectA = 100;
    overlay_->UpdateHeldItemCursor();
  }
};

TEST_F(SmallWidgetsTest, TheCancelHintShowsOnlyWithAnItemHeldAndNothingOpenOutsideTouch) {
  struct Case {
    const char* what;
    bool held;
    uint32_t input;
    bool wheel, inventory, busy;
    bool shown;
  };
  // Each hidden row differs from the first row in a single condition, so a failure points at the
  // check in IsShown that broke.
  const Case cases[] = {
      {"an item held, the mouse", true, GameInputController::kMouseMode, false, false, false, true},
      {"an item held, the pad", true, GameInputController::kPadMode, false, false, false, true},
      {"nothing held", false, GameInputController::kMouseMode, false, false, false, false},
      {"touch", true, GameInputController::kTouchMode, false, false, false, false},
      {"the wheel open", true, GameInputController::kMouseMode, true, false, false, false},
      {"the inventory open", true, GameInputController::kMouseMode, false, true, false, false},
      {"busy this tick", true, GameInputController::kMouseMode, false, false, true, false},
  };
  for (const Case& c : cases) {
    // All cases share one overlay, so the wheel, inventory, busy flag and held item of the
    // previous case are reset before this one is set up.
    overlay_->CloseAllAndHoldInput();
    overlay_->OnClassicTick();  // clears the busy flag
    Snap().sentence.preposition = 0;
    overlay_->UpdateHeldItemCursor();
    if (c.held) HoldItem();
    SetInputMode(c.input);
    if (c.wheel) overlay_->SetWheelOpen(true, false);
    if (c.inventory) overlay_->SetInventoryOpen(true, false);
    if (c.busy) overlay_->AddTickFlags(VraskOverlay::kBusyThisTick);
    overlay_->GetCancelWidget()->Update(16);
    EXPECT_EQ(overlay_->IsCancelShown(), c.shown) << c.what;
    EXPECT_EQ(overlay_->GetCancelWidget()->IsVisible(), c.shown) << c.what;
  }
}

TEST_F(SmallWidgetsTest, ASecondaryClickWithTheHintShownCancelsInsteadOfOpeningTheWheel) {
  HoldItem();
  input_.OnMouseMove(640, 360);
  Frame();
  ASSERT_TRUE(overlay_->IsCancelShown());
  // Empties the commands gathered so far, so that the comparison below sees only what the click
  // posts.
  DrainCommands();
  input_.OnMouseButton(4, 640, 360);
  Frame();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"2 0"}));
}

TEST_F(SmallWidgetsTest, ThePauseButtonIsForTouchInTheVerbBarOrTheEarlierGame) {
  struct Case {
    const char* what;
    uint32_t input;
    bool verbBar, zindle, accessibility, inventory;
    bool shown;
  };
  // The last row keeps the accessibility switch on and opens the inventory, showing that the
  // inventory hides the button even when the switch asks for it.
  const Case cases[] = {
      {"touch in the verb bar", GameInputController::kTouchMode, true, false, false, false, true},
      {"touch with the wheel", GameInputController::kTouchMode, false, false, false, false, false},
      {"the mouse in the verb bar", GameInputController::kMouseMode, true, false, false, false, false},
      {"touch in the earlier game", GameInputController::kTouchMode, false, true, false, false, true},
      {"the accessibility switch", GameInputController::kMouseMode, false, false, true, false, true},
      {"the inventory open", GameInputController::kMouseMode, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SetInputMode(c.input);
    host_.verbBarRemastered = c.verbBar;
    inputHost_.zindle = c.zindle;
    host_.accessibility = c.accessibility;
    // Closes the inventory a previous case may have opened; it has to come before this case opens
    // its own.
    overlay_->CloseAllAndHoldInput();
    if (c.inventory) overlay_->SetInventoryOpen(true, false);
    overlay_->GetPauseWidget()->Update(16);
    EXPECT_EQ(overlay_->GetPauseWidget()->IsVisible(), c.shown) << c.what;
  }
}

TEST_F(SmallWidgetsTest, ThePauseButtonTakesTheFocusOnlyUnderTheCursorAndSitsTopRight) {
  host_.accessibility = true;
  UI::PauseBtnUIWidget* pause = overlay_->GetPauseWidget();
  // The first Update gives the button its rectangle. Focus is tested against the rectangle of the
  // update before, so the cursor is moved into it only afterwards and a second Update is needed.
  pause->Update(16);
  const TwoDee::Rect r = pause->GetAbsoluteRect();
  // The view (100, 50, 1080 x 620) at scale 1: 72 x 72 one unit in from the top right.
  EXPECT_EQ(r.x, 100.0f + 1080.0f - 73.0f);
  EXPECT_EQ(r.y, 51.0f);
  EXPECT_EQ(r.width, 72.0f);
  EXPECT_FALSE(pause->IsFocusable());
  // Ten units in from the top left corner lies well inside the 72 x 72 button.
  overlay_->SetCursor(r.x + 10, r.y + 10);
  pause->Update(16);
  EXPECT_TRUE(pause->IsFocusable());
}

TEST_F(SmallWidgetsTest, TheArtUnlockNoticeFadesInAndOutWhileItsTimeRuns) {
  UI::ArtUnlockUIWidget* notice = overlay_->GetArtUnlockWidget();
  notice->Update(16);
  EXPECT_FALSE(notice->IsVisible()) << "nothing starts it by itself";
  notice->Show(1000, "Concept art unlocked");
  clock_.Advance(250);
  notice->Update(16);
  EXPECT_TRUE(notice->IsVisible());
  EXPECT_FLOAT_EQ(notice->GetOpacity(), 1.0f - 0.5f);  // fraction left 0.75: fading in at 2 x 0.25
  EXPECT_STREQ(notice->GetLabel()->GetText().CStr(), "Concept art unlocked");
  // 750 of 1000 ms have now passed, leaving a fraction of 0.25, so the fade out gives 2 x 0.25 =
  // 0.5, the same opacity as at 250 ms.
  clock_.Advance(500);
  notice->Update(16);
  EXPECT_FLOAT_EQ(notice->GetOpacity(), 0.5f);
  // This brings the total to 1050 ms, past the 1000 ms given to Show, so the next Update takes the
  // expired branch and hides the notice.
  clock_.Advance(300);
  notice->Update(16);
  EXPECT_FALSE(notice->IsVisible());
}

}  // namespace
