/*
 * Holds the overlay's control-mode word, its gate on player actions, its closing paths and its
 * frame. Engine state comes in through the latest snapshot, which may not exist yet, so each query
 * has an answer for that case. Requests collect in requests_ until UpdateInteraction has run the
 * input, the widgets, the wheel and the inventory, and are zeroed at its end. Work meant for the
 * classic tick waits in tickFlags_ instead and outlives the frame. Update separately shuts the
 * wheel as soon as the conditions for it fail.
 */
#include "ui/overlay/vrask_overlay.h"

// Sections: life cycle, queries, requests and closing, the frame.

#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "twodee/sprite_buffer.h"
#include "twodee/ui/context.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/small_widgets.h"

namespace UI {

// The order is fixed by SlotVerb: index 0 is verb 2 (VERB_OPEN) and index 8 is verb 10
// (VERB_TALK_TO), so moving a key would label the wrong verb.
const char* const VraskOverlay::kVerbKeys[kWheelSlots] = {"VERB_OPEN",    "VERB_CLOSE",   "VERB_GIVE",
                                                          "VERB_PUSH",    "VERB_PULL",    "VERB_USE",
                                                          "VERB_LOOK_AT", "VERB_PICK_UP", "VERB_TALK_TO"};

// --- Life cycle ---

VraskOverlay::VraskOverlay(GameInputController* input, OverlayHost* host)
    : GameplayOverlay("UI::VraskOverlay"), input_(input), host_(host) {}

VraskOverlay::~VraskOverlay() {
  // Stop nulls the context and drops the buffer, so an overlay already stopped is not torn down
  // twice.
  if (uiContext_ != nullptr || spriteBuffer_) Stop();
}

void VraskOverlay::Stop() {
  InventoryIconMap& icons = GetInventoryIconMap();
  icons.ClearItems();
  // Storage is given back just when the map is empty after the clear and really has some.
  if (icons.IsEmpty() && icons.Capacity() > 0) icons.FreeStorage();
  // A font still loading keeps its handle.
  if (sentenceFont_.IsReady()) sentenceFont_.Reset();
  if (labelFont_.IsReady()) labelFont_.Reset();
  if (uiContext_ != nullptr) uiContext_->Destroy();  // and with it the widgets
  // These pointers do not own their widgets, which died with the context; nulling them lets the
  // null checks in the queries and in Update skip them.
  uiContext_ = nullptr;
  inventoryWidget_ = nullptr;
  verbBarWidget_ = nullptr;
  artUnlockWidget_ = nullptr;
  pauseWidget_ = nullptr;
  cancelWidget_ = nullptr;
  spriteBuffer_.reset();
}

// --- Queries ---

const vrask::ClassicFrameSnapshot* VraskOverlay::Snapshot() {
  if (!vrask::ClassicFrameSnapshot::IsCreated()) return nullptr;
  return &vrask::ClassicFrameSnapshot::Latest();
}

InputControllerHost* VraskOverlay::GetInputHost() const { return input_ != nullptr ? input_->GetHost() : nullptr; }

uint32_t VraskOverlay::GetInputMode() const { return input_ != nullptr ? input_->GetInputMode() : 0; }

bool VraskOverlay::IsDialogShowing() const {
  InputControllerHost* host = GetInputHost();
  return host != nullptr && host->IsDialogShowing();
}

bool VraskOverlay::IsZindleActive() const {
  InputControllerHost* host = GetInputHost();
  return host != nullptr && host->IsZindleGameActive();
}

bool VraskOverlay::IsClassicShown() const {
  InputControllerHost* host = GetInputHost();
  return host != nullptr && host->IsClassicShown();
}

// A missing host or snapshot counts as a no. The cutscene flag forbids action just while the grace
// timer is idle, which lets the interface live on through a chosen cutscene.
bool VraskOverlay::CanPlayerAct() {
  InputControllerHost* host = GetInputHost();
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (host == nullptr || snapshot == nullptr || !host->IsGameplayInputAllowed()) return false;
  if (snapshot->verbCount <= 0) return false;
  if (snapshot->Flag(vrask::kFlagCutsceneActive) && !graceTimer_.IsActive()) return false;
  return snapshot->DialogChoiceCount() <= 0;
}

// The tests run from strongest to weakest: the Zindle game, the verb bar, blocking, the wheel, the
// inventory, the free cursor. kItemHeld is added before the last four are decided, so it combines
// with each of them: remastered art with an item held and nothing open gives 0x80 + 0x20 + 0x01 =
// 0xA1.
uint32_t VraskOverlay::GetControlMode() {
  if (IsZindleActive()) return kVerbBarMode | kClassicArt;
  const bool classic = IsClassicShown();
  uint32_t mode = classic ? kClassicArt : kRemasteredArt;
  if (host_ != nullptr && host_->IsVerbBarChosen(classic)) mode |= kVerbBarMode;
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  // Blocked only while a line of the engine's talk text is up and the engine takes no input.
  const bool interactive = snapshot != nullptr && snapshot->Flag(vrask::kFlagUserInput);
  // With no snapshot the engine counts as taking no input, so a talk text alone then blocks.
  const bool blocked = host_ != nullptr && host_->IsTalkTextShown() && !interactive;
  // Leaving here keeps the held-item, wheel and inventory bits out of the verb bar's mode.
  if ((mode & kVerbBarMode) != 0) return blocked ? mode | kInteractionBlocked : mode;
  if (snapshot != nullptr && snapshot->sentence.preposition != 0) mode |= kItemHeld;
  if (blocked) return mode | kInteractionBlocked;
  if (wheelOpen_) return mode | kWheelOpenMode;
  if (inventoryOpen_) return mode | kInventoryOpenMode;
  return mode | kFreeCursor;
}

bool VraskOverlay::IsInteractionEnabled() { return CanPlayerAct(); }

bool VraskOverlay::IsCancelShown() { return cancelWidget_ != nullptr && cancelWidget_->IsShown(); }

bool VraskOverlay::HasCursorItem() { return inventoryWidget_ != nullptr && inventoryWidget_->GetHeldObject() != 0; }

int32_t VraskOverlay::GetHoveredObject() {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  return snapshot != nullptr ? snapshot->objectUnderMouse : 0;
}

// The object under the mouse belongs to an earlier engine pass, so it is current just when that
// pass used the point the cursor maps to now. Without a snapshot nothing can be stale and the
// answer is true.
bool VraskOverlay::IsHoverCurrent() {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return true;
  // Variables 44 and 45: the mouse of the pass whose fill found the object.
  int x = 0, y = 0;
  EngineMousePoint(&x, &y);
  return snapshot->Variable(44) == x && snapshot->Variable(45) == y;
}

const InventoryItem* VraskOverlay::GetInventoryEntry(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= entries_.Count()) return nullptr;
  return &entries_[static_cast<uint32_t>(index)];
}

// --- Requests and closing ---

void VraskOverlay::PostRequest(uint32_t bits) {
  // 4 alone is the held-item click, which waits for the next classic tick.
  if (bits == 4) {
    tickFlags_ |= kHeldItemClickPending;
    return;
  }
  requests_ |= bits;
}

// The deferred form records a request bit and leaves the state alone. An immediate close also puts
// the clock back to kWheelClosed, so the wheel vanishes without fading.
void VraskOverlay::SetWheelOpen(bool open, bool deferred) {
  if (deferred) {
    requests_ |= open ? kRequestOpenWheel : kRequestCloseWheel;
    return;
  }
  wheelOpen_ = open;
  if (!open) wheelClock_ = kWheelClosed;
}

void VraskOverlay::SetInventoryOpen(bool open, bool deferred) {
  if (deferred) {
    requests_ |= open ? kRequestOpenInventory : kRequestCloseInventory;
    return;
  }
  if (inventoryWidget_ != nullptr) {
    inventoryWidget_->ClearOpenTimer();
    inventoryWidget_->SetVisible(open);
    if (open) {
      inventoryWidget_->SetTabState(1);
      inventoryWidget_->SetCloseOnLeaveArmed(false);
    }
  }
  if (!open) tickFlags_ |= kBusyThisTick;
  inventoryOpen_ = open;
  // Both bits go, so a deferred open or close posted earlier in the frame cannot undo this
  // immediate change.
  requests_ &= ~(kRequestOpenInventory | kRequestCloseInventory);
}

// Unrelated requests, such as a primary click, stay pending; the open and close bits of the
// inventory are dropped.
void VraskOverlay::CloseAll() {
  wheelOpen_ = false;
  wheelClock_ = kWheelClosed;
  if (inventoryWidget_ != nullptr) {
    inventoryWidget_->ClearOpenTimer();
    inventoryWidget_->SetVisible(false);
  }
  tickFlags_ |= kBusyThisTick;
  inventoryOpen_ = false;
  requests_ &= ~(kRequestOpenInventory | kRequestCloseInventory);
}

// A menu over the game shuts both at once whatever it is asked.
void VraskOverlay::CloseWheelAndInventory(bool) { CloseAll(); }

void VraskOverlay::CloseAllAndHoldInput() { CloseAll(); }

void VraskOverlay::CloseAllAndStopGraceTimer() {
  CloseAll();
  graceTimer_.Clear();
}

void VraskOverlay::CloseAllAndClearSentence() {
  CloseAll();
  // The sentence belongs to the engine, so it is cleared by a command on the ring and not by a
  // change here.
  vrask::ClassicCommandRing::Post(vrask::kCmdClearSentence, 0, nullptr);
}

// --- The frame ---

int32_t VraskOverlay::Update(uint32_t ms) {
  if (verbBarWidget_ != nullptr) verbBarWidget_->Update(ms);
  if (inventoryWidget_ != nullptr) inventoryWidget_->Update(ms);
  if (artUnlockWidget_ != nullptr) artUnlockWidget_->Update(ms);
  if (pauseWidget_ != nullptr) pauseWidget_->Update(ms);
  if (cancelWidget_ != nullptr) cancelWidget_->Update(ms);
  // Checked on each update, so a cutscene, dialogue choices or a switch to the verb bar shuts an
  // open wheel at once.
  const bool keep = CanPlayerAct() && interactionAllowed_ && (GetControlMode() & kVerbBarMode) == 0;
  if (!keep) {
    wheelOpen_ = false;
    wheelClock_ = kWheelClosed;
  }
  return 0;
}

// The order matters: input and widgets run first, so the requests they raise reach the wheel and
// the inventory in the same frame.
void VraskOverlay::UpdateInteraction(uint32_t ms) {
  if (uiContext_ != nullptr) {
    // No automatic focus while the inventory is open; no control input while the wheel is.
    uiContext_->SetAutoFocus(!inventoryOpen_);
    uiContext_->SetInputEnabled(!wheelOpen_);
  }
  if (input_ != nullptr) input_->ApplyToOverlay();
  if (inventoryWidget_ != nullptr) inventoryWidget_->UpdateTabHover();
  if (uiContext_ != nullptr) uiContext_->Update(static_cast<int32_t>(ms));
  UpdateHeldItemCursor();
  const float seconds = static_cast<float>(ms) / 1000.0f;
  UpdateVerbWheel(seconds);
  UpdateInventory(seconds);
  // The position is written before the buttons, so a click latched next goes with this frame's
  // pointer.
  WriteMousePosition();
  WriteMouseButtons(requests_);
  // Cleared last, after each consumer has had its turn; a request posted later belongs to the next
  // frame.
  requests_ = 0;
}

void VraskOverlay::ClearSpriteBuffer() {
  if (spriteBuffer_) spriteBuffer_->Clear();
}

}  // namespace UI
