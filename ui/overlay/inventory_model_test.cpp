// The overlay's copy of the inventory and what the player does with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_fakes_for_tests.h"

namespace {

using UI::VraskOverlay;

// The tests write the engine's state into Snap(), run a sync or an update, and compare the list,
// the widget and the drained commands. Draining beforehand drops commands left by earlier steps.
class InventoryModelTest : public OverlayFixture {
 protected:
  // The engine's present entries in order: {object, key} (key -1: none).
  static void Carry(std::initializer_list<std::pair<int, int>> items) {
    // Every slot is reset first, so nothing from an earlier Carry stays behind.
    for (auto& slot : Snap().inventory) slot = vrask::ClassicInventoryEntry();
    // Slots are filled from 1, so the first item carried becomes index 0 of the overlay's list.
    int slot = 1;
    for (const auto& [object, key] : items) {
      Snap().inventory[slot].present = 1;
      Snap().inventory[slot].object = static_cast<uint16_t>(object);
      Snap().inventory[slot].defaultVerb = key < 0 ? 0xFFFF : static_cast<uint16_t>(key);
      ++slot;
    }
  }
  // Gives the list as "object:key" pairs, which lets one comparison check order, objects and keys
  // together.
  std::string Entries() {
    std::string text;
    for (const UI::InventoryItem& item : overlay_->GetInventoryEntries()) {
      text += (text.empty() ? "" : " ") + std::to_string(item.object) + ":" + std::to_string(item.itemKey);
    }
    return text;
  }
  UI::InventoryUIWidget* Widget() { return overlay_->GetInventoryWidget(); }
};

TEST_F(InventoryModelTest, TheListIsRebuiltOnlyWhenTheKeySequenceChanges) {
  Carry({{100, 700}, {101, 701}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Entries(), "100:700 101:701");
  EXPECT_EQ(Widget()->GetTabState(), UI::InventoryUIWidget::kTabNewItem);
  // Moved off the new-item state, so that a later check can tell whether a rebuild set it again.
  Widget()->SetTabState(UI::InventoryUIWidget::kTabHover);
  const UI::InventoryItem* first = &overlay_->GetInventoryEntries()[0];
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(&overlay_->GetInventoryEntries()[0], first) << "the same keys in the same order touch nothing";
  // The new order forces a rebuild, but both keys are found in the previous index and so neither
  // counts as new.
  Carry({{101, 701}, {100, 700}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Entries(), "101:701 100:700");
  EXPECT_EQ(Widget()->GetTabState(), UI::InventoryUIWidget::kTabHover) << "no item is new";
  // The entry without a key shows as 0:0 and is not announced. Key 0 is a real key, so object 103
  // is what sets the new-item state.
  Carry({{101, 701}, {100, 700}, {102, -1}, {103, 0}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Entries(), "101:701 100:700 0:0 103:0");
  EXPECT_EQ(Widget()->GetTabState(), UI::InventoryUIWidget::kTabNewItem);
}

TEST_F(InventoryModelTest, AnItemArrivingWithTheRestoredFlagIsNotNew) {
  Widget()->SetTabState(UI::InventoryUIWidget::kTabIdle);
  Snap().flags[vrask::kFlagRestartOrLoad] = 1;
  Carry({{100, 700}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Widget()->GetTabState(), UI::InventoryUIWidget::kTabIdle);
  Snap().flags[vrask::kFlagRestartOrLoad] = 0;
  // Key 700 is already known from the restored list, so only 701 can set the tab here.
  Carry({{100, 700}, {101, 701}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Widget()->GetTabState(), UI::InventoryUIWidget::kTabNewItem);
}

TEST_F(InventoryModelTest, TheHoveredIndexStaysInsideTheList) {
  Carry({{100, 700}, {101, 701}, {102, 702}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(overlay_->GetHoveredInventoryIndex(), 0) << "-1 becomes 0 with items";
  Carry({});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(overlay_->GetHoveredInventoryIndex(), -1) << "an empty list";
}

TEST_F(InventoryModelTest, InRoom56ASubstitutedKeySurvivesLaterRebuilds) {
  Carry({{586, 600}, {100, 700}});
  overlay_->SyncInventoryFromEngine();
  // All three conditions are needed: the room, the running script and a verb image between 744 and
  // 748.
  Snap().engineRoom = 56;
  Snap().runningScripts.PushBack(25);
  Snap().verbs[3].imageObject = 745;
  // The engine's keys have not changed, so this sync rebuilds nothing and still applies the
  // substitution.
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Entries(), "586:745 100:700");
  // The substitution ends; the engine still reports key 600: the list is
  // rebuilt every frame and keeps 745 until the item leaves.
  Snap().runningScripts.Clear();
  Snap().verbs[3].imageObject = 0;
  // Two syncs, because each rebuild copies 745 from the list before it; the second shows that the
  // copy is itself carried on.
  overlay_->SyncInventoryFromEngine();
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Entries(), "586:745 100:700");
  // Once the item is gone its key leaves the index too, so on its return it starts again with the
  // engine's 600.
  Carry({{100, 700}});
  overlay_->SyncInventoryFromEngine();
  Carry({{586, 600}, {100, 700}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(Entries(), "586:600 100:700");
}

TEST_F(InventoryModelTest, CyclingSkipsObjects508And576AndReturnsItsStartWhenNothingIsLeft) {
  Carry({{508, 600}, {100, 700}, {576, 601}, {101, 701}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(overlay_->CycleInventoryIndex(-1, 1), 1);
  EXPECT_EQ(overlay_->CycleInventoryIndex(1, 1), 3);
  // From 3 the step reaches 4, wraps to 0, skips object 508 there and stops at 1.
  EXPECT_EQ(overlay_->CycleInventoryIndex(3, 1), 1);
  // Backwards from 1: index 0 is skipped, -1 wraps to 3, and object 101 is reachable.
  EXPECT_EQ(overlay_->CycleInventoryIndex(1, -1), 3);
  Carry({{508, 600}, {576, 601}});
  overlay_->SyncInventoryFromEngine();
  EXPECT_EQ(overlay_->CycleInventoryIndex(-1, 1), -1);
  DrainCommands();
  overlay_->SelectInventoryItem(-1);
  EXPECT_TRUE(DrainCommands().empty()) << "the selection of index -1 does nothing";
}

TEST_F(InventoryModelTest, PickingAnItemSelectsItsVerbAndClicksItsSlot) {
  Carry({{100, 700}});
  overlay_->SyncInventoryFromEngine();
  DrainCommands();
  overlay_->SelectInventoryItem(0);
  // No verb table: verb 7 (use), in slot 15.
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"3 15", std::to_string(7) + " " + std::to_string((700 << 16) | 100)}));
  EXPECT_EQ(Widget()->GetSelectedIndex(), 0);
  // With the mouse, a verb the player just chose stays.
  input_.OnMouseMove(300, 300);
  Frame();
  // Verb 8 differs from the item's default 7 and a remembered verb is present, so 8 is kept: slot
  // 16, as verb 7 has slot 15.
  Snap().sentence.verb = 8;
  Snap().noRememberedVerb = 0;
  DrainCommands();
  overlay_->SelectInventoryItem(0);
  EXPECT_EQ(DrainCommands().front(), "3 16");
}

TEST_F(InventoryModelTest, ActivatingTheHeldItemsOwnSlotResetsTheSelection) {
  Carry({{100, 700}, {101, 701}});
  // A preposition other than 0 together with objectA 100 makes item 100 the held one.
  Snap().sentence.preposition = 1;
  Snap().sentence.objectA = 100;
  Snap().sentence.verb = 7;
  overlay_->SetInventoryOpen(true, false);
  Frame();
  // Focus on the slot makes it the hovered item that the click acts on.
  Widget()->GetContext()->SetFocusedControl(Widget()->GetSlot(0));
  DrainCommands();
  host_.sounds.clear();
  overlay_->PostRequest(VraskOverlay::kRequestInventoryClick);
  overlay_->UpdateInventory(0.016f);
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{"2 0"}));
  EXPECT_EQ(host_.sounds, (std::vector<std::string>{"UI_Fail_01"}));
  // On another item: the held item is used on it (verb 7 is the sentence's already).
  overlay_->ReplaceRequests(0);
  Widget()->GetContext()->SetFocusedControl(Widget()->GetSlot(1));
  overlay_->PostRequest(VraskOverlay::kRequestInventoryClick);
  overlay_->UpdateInventory(0.016f);
  // A single command: no verb click and no second pick of the held item.
  EXPECT_EQ(DrainCommands(), (std::vector<std::string>{std::string("7 ") + std::to_string((701 << 16) | 101)}));
}

TEST_F(InventoryModelTest, AGivableTargetTurnsTheVerbToGiveAndPicksTheHeldItemAgain) {
  Carry({{100, 700}, {101, 701}});
  overlay_->SyncInventoryFromEngine();
  // The class bit is set under the target's key 701, not its object number 101, as the test for
  // giving goes by the key.
  Snap().classBits[701] = 1u << 4;  // class 5
  EXPECT_EQ(overlay_->GetItemOnItemVerb(100, 701), 4);
  EXPECT_EQ(overlay_->GetItemOnItemVerb(100, 0), 7) << "key 0: no class test; no table row: use";
  Snap().sentence.objectA = 100;
  Snap().sentence.verb = 7;
  DrainCommands();
  overlay_->UseHeldItemOn(1);
  // The order counts: first the give verb in slot 12, then held object 100 again under that verb,
  // and last the target.
  EXPECT_EQ(DrainCommands(),
            (std::vector<std::string>{"3 12", "5 100", std::string("7 ") + std::to_string((701 << 16) | 101)}));
}

TEST_F(InventoryModelTest, PreviousAndNextPickTheFirstReachableItemWithNothingHeld) {
  Carry({{508, 600}, {100, 700}, {101, 701}});
  // With nothing held both requests search forward from -1: index 0 is object 508 and is skipped,
  // so both select index 1.
  for (uint32_t request : {VraskOverlay::kRequestPreviousItem, VraskOverlay::kRequestNextItem}) {
    overlay_->PostRequest(request);
    overlay_->UpdateInventory(0.016f);
    overlay_->ReplaceRequests(0);
    EXPECT_EQ(Widget()->GetSelectedIndex(), 1) << request;
  }
}

TEST_F(InventoryModelTest, ARequestForTheWheelWithAnItemHeldInTheOpenPanelCancelsIt) {
  Carry({{100, 700}});
  Snap().sentence.preposition = 1;
  Snap().sentence.objectA = 100;
  overlay_->SetInventoryOpen(true, false);
  Frame();
  // The cancel depends on an object being held in the widget, so this is checked before the
  // request is posted.
  ASSERT_NE(Widget()->GetHeldObject(), 0);
  overlay_->PostRequest(VraskOverlay::kRequestOpenWheel);
  overlay_->UpdateInventory(0.016f);
  EXPECT_NE(overlay_->GetRequests() & VraskOverlay::kRequestCancel, 0u);
}

TEST_F(InventoryModelTest, OpenAndCloseSlideWithTheirSoundsAndTheGraceTimerHoldsThePanel) {
  overlay_->PostRequest(VraskOverlay::kRequestOpenInventory);
  overlay_->UpdateInventory(0.016f);
  EXPECT_TRUE(overlay_->IsInventoryOpen());
  EXPECT_TRUE(Widget()->IsOpenTimerRunning());
  // Replacing also drops the open request, which UpdateInventory leaves set and which would keep
  // the close from being looked at.
  overlay_->ReplaceRequests(VraskOverlay::kRequestCloseInventory);
  overlay_->UpdateInventory(0.016f);
  EXPECT_FALSE(overlay_->IsInventoryOpen());
  EXPECT_EQ(host_.sounds, (std::vector<std::string>{"UI_Inventory_Open", "UI_Inventory_Close"}));
  // Room 56's cutscene: the panel is forced open, requests to close are dropped.
  overlay_->ReplaceRequests(0);
  Snap().engineRoom = 56;
  Snap().runningScripts.PushBack(25);
  overlay_->OnClassicTick();
  overlay_->PostRequest(VraskOverlay::kRequestCloseInventory);
  overlay_->UpdateInventory(0.016f);
  // The panel was closed just before, so it is the timer alone that opens it.
  EXPECT_TRUE(overlay_->IsInventoryOpen());
  EXPECT_EQ(overlay_->GetRequests() & VraskOverlay::kRequestCloseInventory, 0u);
  // Once it expires it is cleared and the panel closes when the pointer leaves it upwards.
  clock_.Advance(10001);
  // The update that finds the timer expired does not close the panel itself; it clears the timer
  // and arms the closing.
  overlay_->UpdateInventory(0.016f);
  EXPECT_FALSE(overlay_->IsGraceTimerActive());
  EXPECT_TRUE(Widget()->IsCloseOnLeaveArmed());
}

}  // namespace
