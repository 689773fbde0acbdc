#include "ui/overlay/vrask_overlay.h"

// The radial verb wheel: which verbs are offered for the object under the
// cursor, the ring's geometry and hit test, the per-frame step (open, close,
// execute, highlight) and the label text. Sections in that order.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/in_toilet_phrase.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "scene/condition_program.h"
#include "scene/table.h"
#include "ui/overlay/inventory_widget.h"
#include "ui/overlay/overlay_host.h"

namespace UI {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kClampMargin = 28.4375f;
constexpr float kRingHalfWidth = 39.6f;   // half the icon size 79.2
constexpr float kPadDeadZone = 0.16f;     // squared stick length
constexpr float kPadArc = 2.792527f;      // 160 degrees each side of straight up
constexpr float kPadStep = 0.2f;
constexpr float kPadWrap = 0.5f;
constexpr int kCharacterFirst = 5, kCharacterLast = 10;
constexpr uint32_t kCharacterVerbs = 0x7F0;  // give, push, pull, use, look at, pick up, talk to
constexpr uint32_t kInventoryVerbs = 0x1F4;  // open, give, push, pull, use, look at
constexpr uint32_t kWheelVerbs = 0x7FC;      // verbs 2 to 10
constexpr int kTalkToVerb = 10;
constexpr int kTalkingClass = 0x8D;          // class 13 set
constexpr int kBusyScript = 121;

enum WheelKind : int32_t { kRoomObject = 0, kInventoryItem = 1, kCharacter = 2 };

// Into [-pi, pi).
float WrapAngle(float a) { return a - std::floor((a + kPi) / kTwoPi) * kTwoPi; }

float ClampLowFirst(float value, float low, float high) {
  if (low > value) return low;
  if (value > high) return high;
  return value;
}

}  // namespace

// --- Which verbs are offered ---

int32_t VraskOverlay::CurrentWheelObject(int32_t* kind) {
  *kind = kRoomObject;
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return 0;
  int32_t object = snapshot->objectUnderMouse;
  if (inventoryOpen_ && inventoryWidget_ != nullptr) {
    if (const InventoryItem* item = GetInventoryEntry(inventoryWidget_->GetHoveredItemIndex())) {
      object = item->itemKey;
      *kind = kInventoryItem;
    }
  }
  const int32_t first = snapshot->sentence.objectA;
  if (first >= kCharacterFirst && first <= kCharacterLast) {
    object = first;
    *kind = kCharacter;
  }
  return object;
}

uint32_t VraskOverlay::ComputeVerbMask(int32_t object, int32_t kind) {
  if (kind == kCharacter) return kCharacterVerbs;
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr) return kind == kInventoryItem ? kInventoryVerbs : 0;
  // An item starts from the inventory's verbs; its row in the table takes
  // away those that do not fit it, but adds none (the hovered object's verb
  // block is not the item's).
  uint32_t mask = kind == kInventoryItem ? kInventoryVerbs : 0;
  const uint32_t allowed = kind == kInventoryItem ? kInventoryVerbs : kWheelVerbs;
  if (kind != kInventoryItem) {
    int count = 0;
    const uint32_t* verbs = snapshot->ObjectVerbs(&count);
    for (int i = 0; i < count; ++i) {
      if (verbs[i] < 32) mask |= 1u << verbs[i];
    }
    if (snapshot->TestObjectClass(object, kTalkingClass)) mask |= 1u << kTalkToVerb;
  }
  // A missing table has no rows: the verb block (or the inventory's verbs) decides alone.
  if (auto* table = static_cast<Table*>(verbTable_.GetIfReady())) {
    const int32_t row = table->FindRow(object);
    for (uint32_t column = 1; row >= 0 && column <= kWheelSlots; ++column) {
      uint32_t words = 0;
      const uint32_t* program = nullptr;
      if (!table->GetBlob(static_cast<uint32_t>(row), column, &words, &program)) continue;
      const uint32_t bit = 1u << SlotVerb(static_cast<int>(column) - 1);
      if (EvalConditionWords(program, words, *snapshot)) {
        mask |= bit;
      } else {
        mask &= ~bit;
      }
    }
  }
  return mask & allowed;
}

// --- Geometry and hit test ---

void VraskOverlay::ComputeWheelGeometry() {
  const int n = wheelVerbCount_;
  wheelRadius_ = n == kWheelSlots ? 110.0f : 95.0f;
  wheelSectorAngle_ = n == kWheelSlots ? 0.625f : 0.72f;
  wheelStartAngle_ = -kPi / 2.0f - wheelSectorAngle_ * static_cast<float>(n - 1) / 2.0f;
  const float s = uiScale_;
  const float rV = (wheelRadius_ + kClampMargin) * s;
  const float rH = wheelStartAngle_ > -kPi ? (std::fabs(std::cos(wheelStartAngle_)) * wheelRadius_ + kClampMargin) * s
                                           : rV;
  wheelCentre_.x = ClampLowFirst(cursor_.x, freeArea_.minX + rH, freeArea_.maxX - rH);
  wheelCentre_.y = ClampLowFirst(cursor_.y, freeArea_.minY + rV, freeArea_.maxY - rV);
}

int32_t VraskOverlay::VerbWheelHitTest(qon::Vector2 point) const {
  // Without an interface scale the wheel has no size.
  if (!(uiScale_ > 0.0f)) return -1;
  const qon::Vector2 d = point.Subtract(wheelCentre_).Scale(1.0f / uiScale_);
  if (d.x == 0.0f && d.y == 0.0f) return -1;
  const float length2 = d.Dot(d);
  const float inner = wheelRadius_ - kRingHalfWidth, outer = wheelRadius_ + kRingHalfWidth;
  if (!(inner * inner < length2 && length2 < outer * outer)) return -1;
  float a = std::atan2(d.y, d.x) - (wheelStartAngle_ - wheelSectorAngle_ / 2.0f);
  a -= std::floor(a / kTwoPi) * kTwoPi;
  const int m = static_cast<int>(a / wheelSectorAngle_);
  int ordinal = 0;
  for (int slot = 0; slot < kWheelSlots; ++slot) {
    if ((wheelSlotMask_ & (1u << slot)) == 0) continue;
    if (ordinal++ == m) return slot;
  }
  return -1;  // the gap at the bottom of the ring
}

int32_t VraskOverlay::GetHighlightedVerbPosition(qon::Vector2* out) const {
  float a = wheelStartAngle_;
  int ordinal = 0;
  for (int slot = 0; slot < kWheelSlots; ++slot) {
    if ((wheelSlotMask_ & (1u << slot)) == 0) continue;
    if (slot == wheelHighlight_) {
      *out = wheelCentre_.Add(qon::Vector2(std::cos(a), std::sin(a)).Scale(wheelRadius_ * uiScale_));
      return ordinal;
    }
    a += wheelSectorAngle_;
    ++ordinal;
  }
  return -1;
}

// --- The frame ---

void VraskOverlay::OpenWheel(int32_t object, int32_t kind) {
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (wheelOpen_ || object == 0 || snapshot == nullptr) return;
  if (IsEgoWalking() || snapshot->IsScriptRunning(kBusyScript)) return;
  // Without an interface scale the wheel has no geometry to open with.
  if (!(uiScale_ > 0.0f)) return;
  wheelSlotMask_ = 0;
  wheelDefault_ = -1;
  wheelVerbCount_ = 0;
  const uint32_t mask = ComputeVerbMask(object, kind);
  for (int slot = 0; slot < kWheelSlots; ++slot) {
    if ((mask & (1u << SlotVerb(slot))) == 0) continue;
    wheelSlotMask_ |= 1u << slot;
    ++wheelVerbCount_;
  }
  if (wheelVerbCount_ == 0) return;
  const vrask::ClassicVerbEntry* highlighted = snapshot->HighlightedVerb();
  for (int slot = 0; highlighted != nullptr && slot < kWheelSlots; ++slot) {
    if ((wheelSlotMask_ & (1u << slot)) != 0 && static_cast<int32_t>(highlighted->id) == SlotVerb(slot)) {
      wheelDefault_ = slot;
    }
  }
  for (int slot = 0; wheelDefault_ < 0 && slot < kWheelSlots; ++slot) {
    if ((wheelSlotMask_ & (1u << slot)) != 0) wheelDefault_ = slot;
  }
  // Over the inventory the wheel centres on the focused item.
  if (inventoryOpen_ && inventoryWidget_ != nullptr) inventoryWidget_->MoveCursorToFocus();
  wheelOpen_ = true;
  if (host_ != nullptr) host_->PlaySfx("UI_MenuWheel_Open");
  wheelObject_ = object;
  wheelPadTimer_ = 0.0f;
  wheelHighlight_ = wheelDefault_;
  ComputeWheelGeometry();
  // With the mouse, the cursor and the pointer jump onto the default verb:
  // a click without moving executes it.
  if ((GetInputMode() & GameInputController::kMouseMode) != 0) {
    qon::Vector2 at;
    if (GetHighlightedVerbPosition(&at) >= 0) {
      lastMousePosition_ = cursor_;
      SetCursor(at.x, at.y);
      if (InputControllerHost* host = GetInputHost()) host->SetPointerPosition(at.x, at.y, true);
    }
  }
}

void VraskOverlay::UpdateWheelHighlightByPad(float seconds) {
  PadState* pad = input_ != nullptr ? input_->GetPads().GetPad(0) : nullptr;
  if (pad == nullptr) return;
  const float x = pad->GetAxis(20) + pad->GetAxis(13);
  const float y = pad->GetAxis(21) + pad->GetAxis(14);
  if (x * x + y * y > kPadDeadZone) {
    const float a = WrapAngle(std::atan2(y, x) - 1.5f * kPi);  // 0 straight up, clockwise positive
    if (std::fabs(a) < kPadArc) {
      float b = WrapAngle(wheelStartAngle_ - 1.57f * kPi);
      for (int slot = 0; slot < kWheelSlots; ++slot) {
        if ((wheelSlotMask_ & (1u << slot)) == 0) continue;
        b += wheelSectorAngle_;
        wheelHighlight_ = slot;
        if (b > a) break;
      }
    } else {
      wheelHighlight_ = -1;  // pointing down: cancel
    }
  } else if (pad->IsButtonHeld(8) || pad->IsButtonHeld(9)) {
    wheelPadTimer_ += seconds;
    if (wheelPadTimer_ > kPadWrap) wheelPadTimer_ = 0.0f;
  } else {
    wheelPadTimer_ = 0.0f;
  }
  const bool dpad = pad->IsButtonHeld(8) || pad->IsButtonHeld(9) || pad->IsButtonHeld(10) || pad->IsButtonHeld(11);
  if (wheelPadTimer_ < kPadStep && dpad && (requests_ & (kRequestWheelBack | kRequestWheelForward)) != 0) {
    const int step = (requests_ & kRequestWheelBack) != 0 ? kWheelSlots - 1 : 1;
    int slot = wheelHighlight_ == -1 ? (wheelDefault_ > 0 ? wheelDefault_ : 0) : (wheelHighlight_ + step) % kWheelSlots;
    for (int tries = 0; tries < kWheelSlots && (wheelSlotMask_ & (1u << slot)) == 0; ++tries) {
      slot = (slot + step) % kWheelSlots;
    }
    wheelHighlight_ = slot;
    wheelPadTimer_ += kPadStep;
  } else if ((requests_ & kRequestWheelDefault) != 0 && wheelHighlight_ == -1) {
    wheelHighlight_ = wheelDefault_;
  } else if ((requests_ & kRequestWheelNone) != 0) {
    wheelHighlight_ = -1;
  }
}

void VraskOverlay::UpdateVerbWheel(float seconds) {
  if (!CanPlayerAct() || !interactionAllowed_ || (GetControlMode() & kVerbBarMode) != 0) {
    wheelOpen_ = false;
    wheelClock_ = kWheelClosed;
    return;
  }
  int32_t kind = kRoomObject;
  const int32_t object = CurrentWheelObject(&kind);
  if (wheelOpen_ && object != wheelObject_) wheelOpen_ = false;  // silently: the clock runs down

  // The highlight follows this frame's pointer or stick before a press of the
  // same frame executes it: the press chooses what was under it.
  if (wheelOpen_) {
    const uint32_t mode = GetInputMode();
    if ((mode & (GameInputController::kMouseMode | GameInputController::kTouchMode)) != 0) {
      wheelHighlight_ = VerbWheelHitTest(cursor_);
    } else if ((mode & GameInputController::kPadMode) != 0) {
      UpdateWheelHighlightByPad(seconds);
    }
  }

  if ((requests_ & kRequestExecute) != 0 && wheelHighlight_ != -1 && SelectVerb(SlotVerb(wheelHighlight_))) {
    if (inventoryOpen_) {
      const InventoryItem* item =
          inventoryWidget_ != nullptr ? GetInventoryEntry(inventoryWidget_->GetHoveredItemIndex()) : nullptr;
      if (item != nullptr) {
        vrask::ClassicCommandRing::Post(vrask::kCmdClickInventoryItem, (item->itemKey << 16) | item->object, nullptr);
      }
    } else {
      PostRoomClick(wheelObject_);
    }
  }
  if ((requests_ & kRequestCloseWheel) != 0) {
    if (wheelOpen_) {
      wheelOpen_ = false;
      if (host_ != nullptr) host_->PlaySfx("UI_MenuWheel_Close");
    }
  } else if ((requests_ & kRequestOpenWheel) != 0) {
    OpenWheel(object, kind);
  }

  if (wheelOpen_) {
    wheelClock_ = std::max(wheelClock_, 0.0f) + seconds;
  } else {
    wheelClock_ = std::min(wheelClock_, 0.1f) - seconds;
  }
}

// --- The label ---

void VraskOverlay::BuildWheelLabel(char* out, uint32_t size) {
  if (size == 0) return;
  out[0] = 0;
  auto lookup = [this](const char* key) { return host_ != nullptr ? host_->Lookup(key) : key; };
  if (wheelHighlight_ == -1) {
    std::snprintf(out, size, "%s", lookup("MENU_CANCEL"));
    return;
  }
  const vrask::ClassicFrameSnapshot* snapshot = Snapshot();
  if (snapshot == nullptr || snapshot->sentence.objectA == 0) return;
  int count = 0;
  const vrask::ClassicVerbEntry* verbs = snapshot->Verbs(&count);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int32_t>(verbs[i].id) != SlotVerb(wheelHighlight_)) continue;
    char name[256];
    if (!vrask::localizeInToiletPhrase(name, sizeof(name), snapshot->sentence.objectAName)) {
      std::snprintf(name, sizeof(name), "%s", snapshot->sentence.objectAName);
    }
    const std::string verb = lookup(verbs[i].text.CStr());
    std::snprintf(out, size, "%s %s", verb.c_str(), lookup(name));
    return;
  }
}

}  // namespace UI
