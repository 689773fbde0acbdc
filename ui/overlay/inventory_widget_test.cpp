// The inventory panel: scrolling rows, the tab's states and timings, both
// layouts, the tab's hover and the pad's close and scroll.
#include "ui/overlay/inventory_widget.h"

#include <gtest/gtest.h>

#include "twodee/ui/context.h"
#include "ui/overlay/overlay_fakes_for_tests.h"

namespace {

using UI::InventoryUIWidget;
using UI::VraskOverlay;

// Each test fills the engine snapshot first and then lets a whole frame, or an explicit sync
// followed by AssignItems, carry it to the panel. Widget() and Context() look their object up on
// every call and keep no pointer of their own.
class InventoryWidgetTest : public OverlayFixture {
 protected:
  // Every entry is reset first, so a smaller count after a larger one leaves no old items behind.
  // Filling starts at index 1, so Carry(3) sets entries 1 to 3 with objects 100 to 102 and verbs
  // 640 to 642.
  static void Carry(int count) {
    for (auto& slot : Snap().inventory) slot = vrask::ClassicInventoryEntry();
    for (int i = 0; i < count; ++i) {
      Snap().inventory[1 + i].present = 1;
      Snap().inventory[1 + i].object = static_cast<uint16_t>(100 + i);
      Snap().inventory[1 + i].defaultVerb = static_cast<uint16_t>(640 + i);
    }
  }
  InventoryUIWidget* Widget() { return overlay_->GetInventoryWidget(); }
  TwoDee::UI::Context* Context() { return Widget()->GetContext(); }
};

TEST_F(InventoryWidgetTest, MaxScrollRowFollowsTheItemCountAndTheColumns) {
  struct Case {
    int items;
    bool verbBar;
    int maxRow;
  };
  // The panel shows two rows, of five columns or of three in the verb bar. Eleven items need three
  // rows, so the last scroll row is 3 - 2 = 1; in the verb bar that already happens at seven.
  const Case cases[] = {{10, false, 0}, {11, false, 1}, {15, false, 1}, {16, false, 2}, {0, false, 0},
                        {6, true, 0},   {7, true, 1}};
  for (const Case& c : cases) {
    inputHost_.classicShown = c.verbBar;  // the classic art has the verb bar
    Carry(c.items);
    overlay_->SyncInventoryFromEngine();
    Widget()->AssignItems(overlay_->GetInventoryEntries());
    EXPECT_EQ(Widget()->GetMaxScrollRow(), c.maxRow) << c.items << (c.verbBar ? " in the verb bar" : "");
  }
}

TEST_F(InventoryWidgetTest, AShrinkingListClampsTheRowAndAFocusedEmptiedSlotHandsOnTheFocus) {
  Carry(16);
  overlay_->SetInventoryOpen(true, false);
  Frame();
  Widget()->Scroll(2);
  Widget()->AssignItems(overlay_->GetInventoryEntries());
  ASSERT_EQ(Widget()->GetScrollRow(), 2);
  // Five columns at row 2 put slot 5 on item 2 * 5 + 5 = 15, the last of the sixteen.
  Context()->SetFocusedControl(Widget()->GetSlot(5));  // item 15
  ASSERT_EQ(Widget()->GetHoveredItemIndex(), 15);
  // Twelve items fill three rows, so row 2 is out of range and becomes row 1.
  Carry(12);
  overlay_->SyncInventoryFromEngine();
  Widget()->AssignItems(overlay_->GetInventoryEntries());
  EXPECT_EQ(Widget()->GetScrollRow(), 1);
  Carry(3);
  overlay_->SyncInventoryFromEngine();
  // The focus goes to slot 4 before the three items are assigned, because it is AssignItems that
  // must find the slot emptied and move the focus.
  Context()->SetFocusedControl(Widget()->GetSlot(4));
  Widget()->AssignItems(overlay_->GetInventoryEntries());
  EXPECT_EQ(Context()->GetFocusedControl(), Widget()->GetSlot(0));
}

TEST_F(InventoryWidgetTest, TheHoverTriangleLeansOnTheTabsLeftEdge) {
  const TwoDee::Rect tab(100, 200, 100, 50);
  struct Case {
    float x, y;
    bool inside;
  };
  // Corners (200, 250), (100, 250), (100, 190).
  const Case cases[] = {{100, 190, true},  {101, 249, true},  {199, 250, true},  {150, 220, true},
                        {150, 210, false}, {195, 200, false}, {99, 240, false},  {150, 251, false}};
  // The slanted side is y = 190 + 0.6 * (x - 100). At x = 150 that is 220, so a point at 220 lies
  // on the edge and counts as inside, while 210 is above it.
  for (const Case& c : cases) {
    EXPECT_EQ(InventoryUIWidget::IsInTabTriangle(tab, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(InventoryWidgetTest, AtOpenFractionZeroTheTabSitsOneScaledUnitBelowThePictureAndAtOneTheCloseIconShows) {
  host_.uiScale = 2.0f;
  // The layout is called directly with the open fraction, so no animation time has to pass.
  Widget()->Layout(0.0f);
  const TwoDee::Rect tab = Widget()->GetTab()->GetAbsoluteRect();
  EXPECT_FLOAT_EQ(tab.y + tab.height, 50.0f + 620.0f + 2.0f);
  EXPECT_FLOAT_EQ(tab.height, 208.0f);
  EXPECT_TRUE(Widget()->GetTabOpenIcon()->IsVisible());
  EXPECT_FALSE(Widget()->GetTabCloseIcon()->IsVisible());
  Widget()->Layout(1.0f);
  EXPECT_FLOAT_EQ(Widget()->GetHeight(), 484.0f);
  EXPECT_FALSE(Widget()->GetTabOpenIcon()->IsVisible());
  EXPECT_TRUE(Widget()->GetTabCloseIcon()->IsVisible());
  // Slot 6 is the second slot of the second row. At scale 2 its place is (100 + 146) * 2 = 492
  // across and (20 + 106) * 2 = 252 down.
  EXPECT_FLOAT_EQ(Widget()->GetSlot(6)->GetX(), (100.0f + 146.0f) * 2.0f);
  EXPECT_FLOAT_EQ(Widget()->GetSlot(6)->GetY(), (20.0f + 106.0f) * 2.0f);
}

TEST_F(InventoryWidgetTest, TheTabHoldsTwoSecondsAfterACloseThenFadesOverThreeQuarters) {
  Widget()->SetTabState(InventoryUIWidget::kTabHolding);
  Widget()->GetTab()->SetOpacity(1.0f);
  // The hold is measured on the clock: at 1999 ms the tab is still opaque, whatever time UpdateTab
  // is given.
  clock_.Advance(1999);
  Widget()->UpdateTab(16);
  EXPECT_EQ(Widget()->GetTab()->GetOpacity(), 1.0f);
  clock_.Advance(2);
  // Now 2001 ms have passed and the fade runs on the time passed in: 375 of 750 ms leaves half the
  // opacity, and the second 375 ends in the idle state.
  Widget()->UpdateTab(375);
  EXPECT_FLOAT_EQ(Widget()->GetTab()->GetOpacity(), 0.5f);
  Widget()->UpdateTab(375);
  EXPECT_EQ(Widget()->GetTabState(), InventoryUIWidget::kTabIdle);
}

TEST_F(InventoryWidgetTest, ANewItemFadesTheTabInOverAQuarterSecondThenHoldsIt) {
  Widget()->SetTabState(InventoryUIWidget::kTabIdle);
  Widget()->SetTabState(InventoryUIWidget::kTabNewItem);
  // The clock stands still here, so the fade-in depends on the passed time alone: 125 of 250 ms
  // gives 0.5.
  Widget()->UpdateTab(125);
  EXPECT_FLOAT_EQ(Widget()->GetTab()->GetOpacity(), 0.5f);
  Widget()->UpdateTab(125);
  EXPECT_EQ(Widget()->GetTabState(), InventoryUIWidget::kTabHolding);
}

TEST_F(InventoryWidgetTest, TheVerbBarStateIsLeftOnlyForZeroAndRecordingNeverShowsTheTab) {
  Widget()->SetTabState(InventoryUIWidget::kTabVerbBar);
  EXPECT_FALSE(Widget()->GetTab()->IsVisible());
  // The hover request is ignored in the verb bar state. kTabBuilt does get through, but the tab
  // ends up idle and not in the built state.
  Widget()->SetTabState(InventoryUIWidget::kTabHover);
  EXPECT_EQ(Widget()->GetTabState(), InventoryUIWidget::kTabVerbBar);
  Widget()->SetTabState(InventoryUIWidget::kTabBuilt);
  EXPECT_EQ(Widget()->GetTabState(), InventoryUIWidget::kTabIdle);
  // While the host records, every state asked for turns into the recording state with the tab
  // hidden.
  host_.recording = true;
  for (int state : {1, 2, 3, 4, 5}) {
    Widget()->SetTabState(state);
    EXPECT_EQ(Widget()->GetTabState(), InventoryUIWidget::kTabRecording) << state;
    EXPECT_FALSE(Widget()->GetTab()->IsVisible()) << state;
  }
}

TEST_F(InventoryWidgetTest, InTheVerbBarWithRemasteredArtSixSlotsShowAtTheEnginesRowAndTakeNoFocus) {
  host_.verbBarRemastered = true;
  Carry(9);
  Snap().inventoryScroll = 1;
  Frame();
  EXPECT_TRUE(Widget()->IsVisible());
  EXPECT_EQ(Widget()->GetScrollRow(), 1);
  for (int i = 0; i < InventoryUIWidget::kSlots; ++i) {
    EXPECT_EQ(Widget()->GetSlot(i)->IsVisible(), i < 6) << i;
    EXPECT_FALSE(Widget()->GetSlot(i)->IsFocusable()) << i;
  }
  // Three columns at the engine's row 1 make slot 0 show item 1 * 3 = 3, so the six slots hold
  // items 3 to 8.
  EXPECT_EQ(Widget()->GetSlot(0)->GetItemIndex(), 3);
  EXPECT_FALSE(Widget()->GetOptionsButton()->IsVisible());
  EXPECT_FALSE(Widget()->GetTab()->IsVisible());
  // With the classic art the panel is hidden.
  inputHost_.classicShown = true;
  Frame();
  EXPECT_FALSE(Widget()->IsVisible());
}

TEST_F(InventoryWidgetTest, TheOpenPanelIsDrawnAtSixTenthsWhileTheWheelIsOpen) {
  overlay_->SetInventoryOpen(true, false);
  Frame();
  EXPECT_EQ(Widget()->GetOpacity(), 1.0f);
  overlay_->SetWheelOpen(true, false);
  Widget()->Update(16);
  EXPECT_FLOAT_EQ(Widget()->GetOpacity(), 0.6f);
}

TEST_F(InventoryWidgetTest, ATabClickReplacesTheFramesRequests) {
  // Two requests are already pending. The exact comparison at the end proves that the click drops
  // them instead of adding its own bit.
  overlay_->PostRequest(VraskOverlay::kRequestPrimary | VraskOverlay::kRequestOpenWheel);
  Widget()->GetTab()->SetFocusable(true);
  Context()->SetFocusedControl(Widget()->GetTab());
  TwoDee::UI::PadEventArgs activate{Widget()->GetTab(), 1u << TwoDee::UI::kPadActivate, false};
  Widget()->GetTab()->OnPadInput(activate);
  EXPECT_EQ(overlay_->GetRequests(), VraskOverlay::kRequestOpenInventory);
}

TEST_F(InventoryWidgetTest, PadUpOnTheTopRowClosesAtRowZeroAndScrollsOtherwise) {
  Carry(16);
  overlay_->SetInventoryOpen(true, false);
  Frame();
  struct Case {
    TwoDee::UI::Control* focus;
    int row;
    uint32_t bit;
    uint32_t requests;
    int rowAfter;
  };
  // Sixteen items allow rows 0 to 2. Up from the top slots closes only at row 0, up from the
  // options button closes at row 1 too, and down at row 2 has nowhere left to go.
  const Case cases[] = {
      {Widget()->GetSlot(0), 0, TwoDee::UI::kPadUp, VraskOverlay::kRequestCloseInventory, 0},
      {Widget()->GetSlot(1), 1, TwoDee::UI::kPadUp, 0, 0},
      {Widget()->GetOptionsButton(), 1, TwoDee::UI::kPadUp, VraskOverlay::kRequestCloseInventory, 1},
      {Widget()->GetSlot(7), 0, TwoDee::UI::kPadDown, 0, 1},
      {Widget()->GetSlot(7), 2, TwoDee::UI::kPadDown, 0, 2},
  };
  for (const Case& c : cases) {
    // Requests and scroll row outlast a case, so both are reset. Scroll is relative and stops at
    // row 0, which makes -10 a way back to the top from any row.
    overlay_->ReplaceRequests(0);
    Widget()->Scroll(-10);
    Widget()->Scroll(c.row);
    Context()->SetFocusedControl(c.focus);
    ASSERT_EQ(Context()->GetFocusedControl(), c.focus);
    TwoDee::UI::PadEventArgs args{c.focus, 1u << c.bit, false};
    c.focus->OnPadInput(args);
    EXPECT_EQ(overlay_->GetRequests(), c.requests) << c.row;
    EXPECT_EQ(Widget()->GetScrollRow(), c.rowAfter) << c.row;
  }
}

TEST_F(InventoryWidgetTest, AnArmedOpenPanelClosesWhenThePointerLeavesItUpwardsOutsideTheTab) {
  overlay_->SetInventoryOpen(true, false);
  Frame();
  const TwoDee::Rect panel = Widget()->GetAbsoluteRect();
  // A pointer inside the panel arms the closing first; only then does the second update, 40 above
  // the panel's top edge, post the close request.
  overlay_->SetCursor(panel.x + 300, panel.y + 20);
  Widget()->UpdateTabHover();
  EXPECT_TRUE(Widget()->IsCloseOnLeaveArmed());
  overlay_->SetCursor(panel.x + 300, panel.y - 40);
  Widget()->UpdateTabHover();
  EXPECT_EQ(overlay_->GetRequests() & VraskOverlay::kRequestCloseInventory, VraskOverlay::kRequestCloseInventory);
}

}  // namespace
