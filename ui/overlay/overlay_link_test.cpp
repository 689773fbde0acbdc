// The overlay's link to the classic engine: the flick, the classic tick,
// the engine's messages, verb cycling, the mouse wheel and the style.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_fakes_for_tests.h"
#include "ui/overlay/small_widgets.h"

namespace {

using UI::VraskOverlay;

// Drives the overlay's public calls against a hand-written frame snapshot and checks the cursor,
// the tick flags, the recorded sounds and calls, and the commands left in the engine's ring.
// Commands are compared as "code value" strings, and draining empties the ring, so a drain before
// a step keeps earlier posts out of its result. Nothing runs the commands here: the snapshot
// changes only when a test writes it. Flick tests also depend on a stopwatch that moves only when
// told to.
class OverlayLinkTest : public OverlayFixture {
 protected:
  void SetUp() override {
    // The base set-up resets the snapshot and starts the overlay, so the camera, stopwatch and
    // cursor must be set after it.
    OverlayFixture::SetUp();
    Snap().cameraX = 160;  // the engine's view starts at room x 0
    overlay_->GetFlickStopwatch().SetMode(qon::Stopwatch::kManual);
    // One second is past the half-second spacing, so a test's first flick is accepted even without
    // the helper below.
    overlay_->GetFlickStopwatch().Advance(1.0);
    overlay_->SetCursor(640, 360);  // room (160, 100)
  }
  // The screen point of a room object's 40 % point.
  qon::Vector2 Target(float x, float y, float w, float h) {
    // One classic pixel is 3.375 screen pixels wide and 3.1 high. The object at (200, 95), 10 x
    // 10, aims at (204, 99), which is screen (788.5, 356.9).
    return overlay_->ClassicToScreen(x + w * 0.4f, y + h * 0.4f);
  }
  // Steps the stopwatch past the spacing first, so a false result means that no target was found,
  // not that the flick came too soon.
  void Flick(float dx, float dy) {
    overlay_->GetFlickStopwatch().Advance(1.0);
    // The overlay ignores the third argument; any number would do.
    last_ = overlay_->SnapCursorToHotspot(dx, dy, 123.0f);
  }
  bool last_ = false;
};

TEST_F(OverlayLinkTest, AFlickRightTakesTheNearerHotspotInItsConeNeverOneUpAndLeft) {
  // The far object is added first, so taking the first match in the table would fail; the nearest
  // must win.
  AddRoomObject(101, 2, 250, 95, 10, 10, "far");
  AddRoomObject(102, 3, 100, 50, 10, 10, "up and left");
  AddRoomObject(103, 4, 200, 95, 10, 10, "near");
  // The cone starts at the flick's end point (690, 360), but distance is measured from the cursor.
  // The object up and left lies at about (451, 217), behind that point.
  Flick(50, 0);
  ASSERT_TRUE(last_);
  const qon::Vector2 near = Target(200, 95, 10, 10);
  EXPECT_FLOAT_EQ(Cursor().x, near.x);
  EXPECT_FLOAT_EQ(Cursor().y, near.y);
  EXPECT_NE(overlay_->GetTickFlags() & VraskOverlay::kBusyThisTick, 0u);
  // From there, only the far one lies to the right.
  Flick(50, 0);
  ASSERT_TRUE(last_);
  EXPECT_FLOAT_EQ(Cursor().x, Target(250, 95, 10, 10).x);
  // And nothing is right of that: the cursor stays.
  Flick(50, 0);
  EXPECT_FALSE(last_);
  EXPECT_FLOAT_EQ(Cursor().x, Target(250, 95, 10, 10).x);
}

TEST_F(OverlayLinkTest, TwoFlicksLessThanHalfASecondApartMakeOneJump) {
  AddRoomObject(103, 4, 200, 95, 10, 10, "near");
  AddRoomObject(101, 2, 250, 95, 10, 10, "far");
  ASSERT_TRUE(overlay_->SnapCursorToHotspot(50, 0, 0));
  const float first = Cursor().x;
  // Refused at 0.3 s. A refused flick does not restart the stopwatch, so the next advance brings
  // it to 0.8 s.
  overlay_->GetFlickStopwatch().Advance(0.3);
  EXPECT_FALSE(overlay_->SnapCursorToHotspot(50, 0, 0));
  EXPECT_EQ(Cursor().x, first);
  // A flick that finds nothing still restarts the wait.
  overlay_->GetFlickStopwatch().Advance(0.5);
  EXPECT_FALSE(overlay_->SnapCursorToHotspot(-50, 0, 0));
  overlay_->GetFlickStopwatch().Advance(0.3);
  EXPECT_FALSE(overlay_->SnapCursorToHotspot(50, 0, 0));
  // The refusal just before left the stopwatch running, so this makes 0.6 s since the flick that
  // found nothing.
  overlay_->GetFlickStopwatch().Advance(0.3);
  EXPECT_TRUE(overlay_->SnapCursorToHotspot(50, 0, 0));
}

TEST_F(OverlayLinkTest, HotspotsOfTheHoveredObjectsNameUntouchableOnesAndThoseOutOfViewAreNoTargets) {
  AddRoomObject(100, 1, 150, 90, 20, 20, "door");  // under the cursor
  Snap().objectUnderMouse = 100;
  // Names are compared without regard to case, so this counts as the hovered door although its
  // object number differs.
  AddRoomObject(103, 4, 200, 95, 10, 10, "Door");
  AddRoomObject(104, 5, 210, 95, 10, 10, "lamp", false);
  // All three tried points, x 401.5, 404 and 408.5, lie past the view's right edge at 320.
  AddRoomObject(105, 6, 400, 95, 10, 10, "beyond the view");
  AddRoomObject(101, 2, 250, 95, 10, 10, "far");
  Flick(50, 0);
  ASSERT_TRUE(last_);
  EXPECT_FLOAT_EQ(Cursor().x, Target(250, 95, 10, 10).x);
}

// The mended faults: a flick of no length, or a hotspot exactly at the
// flick's end point, has no direction to normalise; both are skipped.
TEST_F(OverlayLinkTest, AZeroFlickOrAHotspotAtTheFlickPointIsSkippedWithoutNaNs) {
  AddRoomObject(103, 4, 200, 95, 10, 10, "near");
  AddRoomObject(101, 2, 250, 95, 10, 10, "far");
  Flick(0, 0);
  EXPECT_FALSE(last_);
  EXPECT_EQ(Cursor().x, 640.0f);
  const qon::Vector2 near = Target(200, 95, 10, 10);
  // The flick runs from the cursor to the near hotspot, so its end point falls on that hotspot.
  Flick(near.x - 640.0f, near.y - 360.0f);
  ASSERT_TRUE(last_);
  EXPECT_FALSE(std::isnan(Cursor().x));
  EXPECT_FLOAT_EQ(Cursor().x, Target(250, 95, 10, 10).x) << "the one at the flick point is skipped";
}

TEST_F(OverlayLinkTest, TheClassicTickPostsTheInventoryWorkAndCopiesTheInteractionByte) {
  Snap().inventory[1].present = 1;
  Snap().inventory[1].object = 100;
  Snap().inventory[1].defaultVerb = 700;
  overlay_->SyncInventoryFromEngine();  // hovered index 0
  // The item command packs the default verb into the high 16 bits and the object into the low 16:
  // 700 and 100 give 45875300.
  const std::string hover = "6 " + std::to_string((700 << 16) | 100);
  DrainCommands();
  overlay_->AddTickFlags(VraskOverlay::kHoverItemPending);
  overlay_->OnClassicTick();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{hover}));

  // The panel's classic up arrow hovered, then clicked.
  UI::InventoryUIWidget* widget = overlay_->GetInventoryWidget();
  overlay_->SetInventoryOpen(true, false);
  Snap().upArrow.id = 103, Snap().upArrow.slot = 20;
  widget->UpdateArrows();
  widget->Layout(1.0f);
  widget->GetContext()->SetFocusedControl(widget->GetClassicUpArrow());
  // Updating the inventory with the arrow focused also requests the hover, so the next tick posts
  // it with no flag added by hand.
  overlay_->UpdateInventory(0.016f);
  ASSERT_EQ(overlay_->GetInventoryArrow(), 1);
  overlay_->OnClassicTick();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"11 1"}));
  overlay_->AddTickFlags(VraskOverlay::kClickArrowPending);
  overlay_->OnClassicTick();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"12 1"}));

  // A click waits a tick while anything else went to the engine; with the
  // arrow focused no item is hovered, so the item hover posts nothing.
  ASSERT_EQ(overlay_->GetHoveredInventoryIndex(), -1);
  overlay_->AddTickFlags(VraskOverlay::kHoverItemPending | VraskOverlay::kHoverArrowPending |
                         VraskOverlay::kClickArrowPending);
  // The hover work marks the tick busy, which holds the click back. Its flag stays set, and the
  // next tick clears the busy mark before posting it.
  overlay_->OnClassicTick();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"11 1"}));
  overlay_->OnClassicTick();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"12 1"}));

  Snap().flags[vrask::kFlagUserInput] = 0;
  overlay_->OnClassicTick();
  EXPECT_FALSE(overlay_->IsInteractionAllowed());
}

TEST_F(OverlayLinkTest, TheSentenceScriptForVerb18ResetsTheSelectionOnceInputIsAllowed) {
  Snap().variables[33] = 3;
  uint8_t payload[272] = {};
  // Script number and first argument are little-endian 16-bit values at bytes 0 and 2. Script 3
  // matches variable 33, so the message counts as the sentence script.
  payload[0] = 3, payload[2] = 18;
  // The message only sets a pending flag; the reset is done by a later tick, and the flag outlasts
  // ticks without input.
  overlay_->OnClassicEventMessage(payload);
  Snap().flags[vrask::kFlagUserInput] = 0;
  DrainCommands();
  overlay_->OnClassicTick();
  EXPECT_TRUE(DrainCommands().empty()) << "not while the engine takes no input";
  Snap().flags[vrask::kFlagUserInput] = 1;
  overlay_->OnClassicTick();
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"2 0"}));
  EXPECT_EQ(host_.sounds, (std::vector<std::string>{"UI_Fail_01"}));
  payload[2] = 17;
  overlay_->OnClassicEventMessage(payload);
  overlay_->OnClassicTick();
  EXPECT_TRUE(DrainCommands().empty()) << "another verb";
  payload[0] = 136;
  overlay_->OnClassicEventMessage(payload);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"stop speech"}));
}

TEST_F(OverlayLinkTest, CycleVerbRingsThroughVerbs2To10AndWalkTo) {
  struct Case {
    int32_t current, delta;
    std::vector<std::string> commands;
  };
  // The delta is subtracted from the current verb. "3 n" clicks slot n, which is 8 plus the verb,
  // and "2 0" selects walk-to. So 5 with delta 1 gives verb 4, slot 12.
  const Case cases[] = {
      {11, -1, {"3 10"}},  // past walk-to: verb 2
      {2, 1, {"2 0"}},     // before verb 2: walk-to
      {5, 1, {"3 12"}},    // verb 4
      {10, -1, {"2 0"}},   // verb 11 is walk-to
      {1, 1, {}},          // outside the ring: nothing
      {12, -1, {}},
  };
  for (const Case& c : cases) {
    Snap().sentence.verb = c.current;
    DrainCommands();
    overlay_->CycleVerb(c.delta);
    EXPECT_EQ(DrainCommands(), c.commands) << c.current << " " << c.delta;
  }
}

TEST_F(OverlayLinkTest, TheMouseWheelScrollsTheInventoryCyclesVerbsAndLeavesTheWheelAlone) {
  Snap().sentence.verb = 5;
  DrainCommands();
  overlay_->OnMouseWheel(1);
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"3 12"}));
  overlay_->SetWheelOpen(true, false);
  // The snapshot's verb is still 5, so this turn would post "3 12" again if the open wheel did not
  // stop it.
  overlay_->OnMouseWheel(1);
  EXPECT_TRUE(DrainCommands().empty());
  overlay_->CloseAllAndHoldInput();
  inputHost_.gameplayInputAllowed = false;
  overlay_->OnMouseWheel(1);
  EXPECT_TRUE(DrainCommands().empty()) << "not while gameplay input is refused";
}

TEST_F(OverlayLinkTest, TheVerbBarTakesTheCharactersColoursAndTheEnginesHighlight) {
  UI::ClassicUIWidget* bar = overlay_->GetVerbBarWidget();
  Snap().variables[1] = 2;
  overlay_->OnClassicTick();
  const qon::Colour normal = bar->GetVerbButton(4)->GetTextColor();  // look at
  EXPECT_FLOAT_EQ(normal.g, 0.428f);
  EXPECT_FLOAT_EQ(normal.b, 0.482f);
  // State 3 lights the caption that carries verb 8, and state 2 below returns it to the
  // character's colour.
  overlay_->OnVerbHighlight(8, 3);
  EXPECT_EQ(bar->GetVerbButton(4)->GetTextColor().r, 1.0f);
  EXPECT_EQ(bar->GetVerbButton(4)->GetTextColor().g, 1.0f);
  overlay_->OnVerbHighlight(8, 2);
  EXPECT_FLOAT_EQ(bar->GetVerbButton(4)->GetTextColor().g, 0.428f);
  overlay_->OnVerbHighlight(77, 3);  // no caption carries it: nothing
}

TEST_F(OverlayLinkTest, TheStyleReachesTheSpritesThePanelAndThePauseButtonOnlyForOneToThree) {
  // Styles are passed in as 1 to 3 and stored as 0 to 2.
  overlay_->SetStyle(3);
  EXPECT_EQ(overlay_->GetVerbStyle(), 2);
  EXPECT_EQ(overlay_->GetInventoryWidget()->GetStyle(), 2);
  EXPECT_EQ(overlay_->GetPauseWidget()->GetStyle(), 2);
  // The overlay hands these values on to the panel and the pause button unchecked, so the pause
  // button must refuse them itself.
  for (int32_t other : {0, 4}) {
    overlay_->SetStyle(other);
    EXPECT_EQ(overlay_->GetVerbStyle(), 2) << other;
    EXPECT_EQ(overlay_->GetPauseWidget()->GetStyle(), 2) << other;
  }
}

}  // namespace
