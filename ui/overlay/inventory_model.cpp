/*
 * Keeps a list of inventory entries in step with the frame snapshot, shows it in the widget and
 * turns open, close, click and cycle requests into picks and uses. UpdateInventory drives it: it
 * syncs the list, hands it to the widget, settles whether the panel is open, then reads the hover
 * and last the cycle requests. The list and its key index swap with a previous pair during a
 * rebuild, which is how a changed key is carried over. A zero preposition in the snapshot's
 * sentence makes a click pick an item; otherwise the held item is put back or used on the clicked
 * one.
 */
#include "ui/overlay/vrask_overlay.h"

// The overlay's copy of the current character's inventory and what the
// player does with it. The classic engine owns the real inventory and
// sentence: the overlay rebuilds its list from every frame snapshot and acts
// only by simulated clicks on the command ring. Sections: the rebuild, the
// frame, picking and using items, cycling.

#include <utility>

#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "scene/table.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_host.h"

namespace UI {

namespace {

constexpr int32_t kGiveVerb = 4;
constexpr int32_t kUseVerb = 7;
constexpr uint32_t kDefaultVerbColumn = 10;
constexpr int kGivableClass = 0x85;  // class 5 set
// Only cycling skips these objects. SelectInventoryItem has no such check, so a click on their
// slot still picks them.
constexpr int32_t kUnreachable[2] = {508, 576};
constexpr int32_t kSubstitutedObject = 586;
constexpr int32_t kFirstSubstitute = 744, kLastSubstitute = 748;
constexpr int32_t kSubstitutionRoom = 56, kSubstitutionScript = 25;
constexpr int kParkX = 286, kParkY = 152;
constexpr uint32_t kSlideMs = 150;

// One command argument carries both numbers, the key in the high half and the object in the low 16
// bits: key 700 with object 100 gives 45875300. An object above 65535 would run into the key.
int32_t ItemCode(const InventoryItem& item) { return (item.itemKey << 16) | item.object; }

// Column 10 of the object's row: the verb an inventory item starts with; 7 without a row.
int32_t DefaultVerb(const qon::ResourceHandle& table, int32_t key) {
  // A table that is not ready yet counts as one without the row, so an item can be picked before
  // the table has loaded.
  auto* rows = static_cast<Table*>(table.GetIfReady());
  const int32_t row = rows != nullptr ? rows->FindRow(key) : -1;
  return row >= 0 ? rows->GetValue(static_cast<uint32_t>(row), kDefaultVerbColumn) : kUseVerb;
}

}  // namespace

// --- The rebuild ---

void VraskOverlay::SyncInventoryFromEngine() {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return;
  const int n = snapshot->InventoryCount();
  // Only the count and the keys in their order are compared. While an entry's key is substituted,
  // or the engine gives it none, it differs from the engine's value, so the list is rebuilt on
  // every call.
  bool unchanged = static_cast<uint32_t>(n) == entries_.Count();
  for (int i = 0; unchanged && i < n; ++i) {
    unchanged = snapshot->InventoryDefaultVerb(i) == entries_[static_cast<uint32_t>(i)].itemKey;
  }
  if (!unchanged) {
    // The list before the rebuild stays readable while the new one is written.
    std::swap(entries_, previousEntries_);
    keyIndex_.Swap(previousKeyIndex_);
    entries_.Clear();
    entries_.Resize(static_cast<uint32_t>(n), InventoryItem());
    keyIndex_.ClearItems();
    const bool restored = snapshot->Flag(vrask::kFlagRestartOrLoad);
    for (int i = 0; i < n; ++i) {
      const int32_t key = snapshot->InventoryDefaultVerb(i);
      // An entry without a key keeps its place as a default item, so the indices still match the
      // engine's order, but it stays out of the key index.
      if (key == -1) continue;
      const int32_t object = snapshot->InventoryObject(i);
      InventoryItem& entry = entries_[static_cast<uint32_t>(i)];
      if (const int32_t* previous = previousKeyIndex_.FindValue(key)) {
        // A key the room substitution set survives the rebuild.
        entry = previousEntries_[static_cast<uint32_t>(*previous)];
        // The copied itemKey may differ from the key that found the entry: the engine's 600 can
        // lead to an entry holding 745, and 745 stays. Only the object number is taken afresh.
        entry.object = object;
      } else {
        entry = InventoryItem{object, key};
        if (!restored && inventoryWidget_ != nullptr) inventoryWidget_->SetTabState(4);  // a new item
      }
      const auto result = keyIndex_.Insert(key, i);
      // With a duplicate key the later entry wins the index.
      if (!result.inserted) keyIndex_.ValueAt(result.position) = i;
    }
    // The order of the two clamps matters for an empty list: with n = 0, -1 is raised to 0 and
    // then lowered to -1. The other way round it would end at 0, outside the list.
    if (hoveredInventoryIndex_ < 0) hoveredInventoryIndex_ = 0;
    if (hoveredInventoryIndex_ > n - 1) hoveredInventoryIndex_ = n - 1;
    previousKeyIndex_.ClearItems();
    previousEntries_.Clear();
  }
  // The substitution also runs when nothing was rebuilt. It changes the entry but not keyIndex_,
  // which still holds the engine's key, so the next rebuild finds the entry again.
  if (snapshot->engineRoom != kSubstitutionRoom || !snapshot->IsScriptRunning(kSubstitutionScript)) return;
  int count = 0;
  const vrask::ClassicVerbEntry* verbs = snapshot->Verbs(&count);
  for (int v = 0; v < count; ++v) {
    const int32_t image = static_cast<int32_t>(verbs[v].imageObject);
    if (image < kFirstSubstitute || image > kLastSubstitute) continue;
    for (InventoryItem& entry : entries_) {
      if (entry.object != kSubstitutedObject) continue;
      // The first entry with the object takes the key. If several verb slots show an image from
      // 744 to 748, the last of them decides.
      entry.itemKey = image;
      break;
    }
  }
}

// --- The frame ---

void VraskOverlay::UpdateInventory(float) {
  SyncInventoryFromEngine();
  InventoryUIWidget* widget = inventoryWidget_;
  if (widget != nullptr) {
    widget->AssignItems(entries_);
    widget->UpdateArrows();
    widget->ApplySprites();
  }
  // The list and sprites above are refreshed even when the player cannot act; such a frame leaves
  // the open state and the requests as they are.
  if (!CanPlayerAct()) return;
  if ((GetControlMode() & kVerbBarMode) != 0) {
    inventoryOpen_ = false;
    return;
  }
  // The timer is tested before interactionAllowed_, so a running timer holds the panel open even
  // while interaction is off.
  if (graceTimer_.IsActive() && !graceTimer_.IsExpired()) {
    // The panel is held open through the cutscene.
    if (widget != nullptr) {
      widget->ClearOpenTimer();
      widget->SetVisible(true);
      widget->SetTabState(1);
      widget->SetCloseOnLeaveArmed(false);
    }
    inventoryOpen_ = true;
    // With both bits gone, neither branch below starts a slide or plays a sound, while hover and
    // clicks are still handled.
    requests_ &= ~(kRequestOpenInventory | kRequestCloseInventory);
  } else if (graceTimer_.IsActive()) {
    graceTimer_.Clear();
    if (widget != nullptr) widget->SetCloseOnLeaveArmed(true);  // closes once the pointer leaves upwards
  } else if (!interactionAllowed_) {
    if (widget != nullptr) {
      widget->ClearOpenTimer();
      widget->SetVisible(false);
    }
    tickFlags_ |= kBusyThisTick;
    inventoryOpen_ = false;
    requests_ &= ~(kRequestOpenInventory | kRequestCloseInventory);
    return;
  }

  const bool pad = (GetInputMode() & GameInputController::kPadMode) != 0;
  // Opening wins when both requests are set, even if the panel is open already: the close request
  // is looked at only without an open one.
  if ((requests_ & kRequestOpenInventory) != 0) {
    if (!inventoryOpen_) {
      if (widget != nullptr) {
        widget->StartOpenTimer(kSlideMs);
        widget->SetCloseOnLeaveArmed(false);
        widget->SetSavedCursor(cursor_);
      }
      inventoryOpen_ = true;
      if (host_ != nullptr) host_->PlaySfx("UI_Inventory_Open");
    }
  } else if ((requests_ & kRequestCloseInventory) != 0 && inventoryOpen_) {
    if (widget != nullptr) widget->StartOpenTimer(kSlideMs);
    tickFlags_ |= kBusyThisTick;
    inventoryOpen_ = false;
    if (host_ != nullptr) host_->PlaySfx("UI_Inventory_Close");
    // The cursor returns to where it was at opening only with the pad and nothing on the cursor.
    if (pad && !HasCursorItem() && widget != nullptr) {
      const qon::Vector2 saved = widget->GetSavedCursor();
      SetCursor(saved.x, saved.y);
    }
  }

  if (inventoryOpen_ && widget != nullptr) {
    if (pad) widget->MoveCursorToFocus();
    // Asking for the wheel with an item on the cursor drops the item.
    if ((requests_ & kRequestOpenWheel) != 0 && widget->GetHeldObject() != 0) requests_ |= kRequestCancel;
    const int32_t oldItem = hoveredInventoryIndex_;
    const int32_t oldArrow = inventoryArrow_;
    hoveredInventoryIndex_ = widget->GetHoveredItemIndex();
    inventoryArrow_ = widget->GetHoveredArrow();
    const bool activate = (requests_ & kRequestInventoryClick) != 0;
    const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
    if (hoveredInventoryIndex_ != -1) {
      // Only a change of slot raises the pending flag, so resting on one item does not raise it
      // again every frame.
      if (hoveredInventoryIndex_ != oldItem) {
        ParkClassicMouse();
        tickFlags_ |= kHoverItemPending;
      }
      const InventoryItem* item = GetInventoryEntry(hoveredInventoryIndex_);
      if (activate && item != nullptr && snapshot != nullptr) {
        if (snapshot->sentence.preposition == 0) {
          SelectInventoryItem(hoveredInventoryIndex_);
        } else if (snapshot->sentence.objectA == item->object) {
          ResetSelection();  // the held item's own slot
        } else {
          UseHeldItemOn(hoveredInventoryIndex_);
        }
      }
    } else if (inventoryArrow_ != 0) {
      if (inventoryArrow_ != oldArrow) {
        ParkClassicMouse();
        tickFlags_ |= kHoverArrowPending;
      }
      if (activate) tickFlags_ |= kClickArrowPending;
    } else {
      // With neither an item nor an arrow hovered, the mouse is parked on every such frame, not
      // just on the change.
      ParkClassicMouse();
    }
  }

  if ((requests_ & (kRequestPreviousItem | kRequestNextItem)) != 0 && entries_.Count() > 0) {
    const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
    if (snapshot == nullptr) return;
    if (snapshot->sentence.preposition == 0) {
      SelectInventoryItem(CycleInventoryIndex(-1, 1));  // either way the first reachable item
    } else {
      // If neither the widget nor the list knows the held object, start stays -1: next then begins
      // at index 0 and previous wraps to the last entry.
      int32_t start = widget != nullptr ? widget->GetSelectedIndex() : -1;
      if (start == -1) start = FindInventoryIndex(snapshot->sentence.objectA);
      SelectInventoryItem(CycleInventoryIndex(start, (requests_ & kRequestPreviousItem) != 0 ? -1 : 1));
    }
  }
}

// --- Picking and using items ---

void VraskOverlay::SelectInventoryItem(int32_t index) {
  const InventoryItem* item = GetInventoryEntry(index);
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (item == nullptr || snapshot == nullptr) return;
  int32_t verb = DefaultVerb(verbTable_, item->itemKey);
  // A verb the player picked just before (a simulated verb click not yet
  // followed by a key or click of his) stays selected.
  const bool marked = !snapshot->HasNoRememberedVerb();
  if ((GetInputMode() & GameInputController::kMouseMode) != 0 && snapshot->sentence.verb != verb && marked) {
    verb = snapshot->sentence.verb;
  }
  // A copy, because item points into entries_ and its values are needed after the SelectVerb call.
  const InventoryItem picked = *item;
  SelectVerb(verb);
  vrask::ClassicCommandRing::Post(vrask::kCmdClickInventoryItem, ItemCode(picked), nullptr);
  if (inventoryWidget_ != nullptr) inventoryWidget_->SetSelectedIndex(index);
}

void VraskOverlay::UseHeldItemOn(int32_t index) {
  const InventoryItem* item = GetInventoryEntry(index);
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (item == nullptr || snapshot == nullptr) return;
  const int32_t held = snapshot->sentence.objectA;
  const int32_t verb = GetItemOnItemVerb(held, item->itemKey);
  // When the sentence already has the right verb, the click on the target is the only command
  // posted.
  if (verb != snapshot->sentence.verb) {
    // The held object is picked again under the new verb.
    SelectVerb(verb);
    vrask::ClassicCommandRing::Post(vrask::kCmdClickObject, held, nullptr);
  }
  vrask::ClassicCommandRing::Post(vrask::kCmdClickInventoryItem, ItemCode(*item), nullptr);
}

int32_t VraskOverlay::GetItemOnItemVerb(int32_t heldObject, int32_t targetKey) {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  // The class is tested on the target's key, not its object number; key 0 skips the test.
  if (targetKey != 0 && snapshot != nullptr && snapshot->TestObjectClass(targetKey, kGivableClass)) return kGiveVerb;
  return DefaultVerb(verbTable_, heldObject);  // by the held object's number, not its key
}

void VraskOverlay::ParkClassicMouse() { vrask::hostSetMousePos(kParkX, kParkY); }

// --- Cycling ---

int32_t VraskOverlay::CycleInventoryIndex(int32_t start, int32_t step) const {
  // The loop makes at most one full round, so a list of nothing but unreachable objects ends and
  // gives back start. With a step of 1 or -1 the start itself is tried last, so a lone reachable
  // item yields itself.
  const int32_t length = static_cast<int32_t>(entries_.Count());
  if (length == 0) return start;
  int32_t index = start;
  for (int32_t tries = 0; tries < length; ++tries) {
    index += step;
    if (index < 0) index = length - 1;
    if (index >= length) index = 0;
    const int32_t object = entries_[static_cast<uint32_t>(index)].object;
    if (object != kUnreachable[0] && object != kUnreachable[1]) return index;
  }
  return start;
}

int32_t VraskOverlay::FindInventoryIndex(int32_t object) const {
  for (uint32_t i = 0; i < entries_.Count(); ++i) {
    if (entries_[i].object == object) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace UI
