// GameInputController: what the frame's input does to the in-game overlay.
// ApplyToOverlay runs inside the overlay's own update, after BuildButtons of
// the same frame: mouse motion and buttons (the queue heads), the pad's action
// word and sticks, skip, touch gestures and the overlay style.

#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "game/input/pad_action_table.h"
#include "game/tasks/ui_task_interfaces.h"

namespace {

constexpr uint32_t kInteraction = 31;  // low five bits of the control mode
constexpr uint32_t kFreeCursor = 1;
constexpr uint32_t kInventoryOpen = 2;
constexpr uint32_t kWheelOpen = 4;
constexpr uint32_t kVerbBar = 8;
constexpr uint32_t kBlocked = 16;

constexpr int32_t kClassicDotKey = 46;  // "."

// A right press waits at most this long for the engine's hover: an engine
// that runs no pass meanwhile is answered with what it last found.
constexpr float kRightPressWaitSeconds = 0.25f;

// Pad values of the sticks (pad_input.h).
constexpr int kLeftStickX = 13, kLeftStickY = 14, kRightStickX = 20, kRightStickY = 21;

}  // namespace

void GameInputController::ApplyToOverlay() {
  GameplayOverlay* overlay = host_->GetOverlay();
  if (overlay == nullptr || state_ == nullptr) return;
  const uint32_t controlMode = overlay->GetControlMode();
  const float seconds = host_->GetFrameSeconds();

  // A press acts where it happened: the cursor goes there first. The moves
  // queued with it came after it (earlier ones gave way to it as it was
  // queued), so they wait for the next frame.
  const PointerEvent* click = state_->PeekPointerEvent();
  const PointerEvent* motion = state_->PeekSecondPointerEvent();
  const bool newPress = click != nullptr && IsNewPress(click->buttons);
  const bool rightPressWaited = rightPressWaiting_;
  if (rightPressWaiting_) ResolveRightPress(overlay, controlMode, seconds, newPress);
  if (newPress) {
    laterMotion_ = motion != nullptr ? *motion : PointerEvent{};
    hasLaterMotion_ = motion != nullptr;
    motion = click;
  } else if (rightPressWaited) {
    // The cursor stays where the right press went down until the frame it
    // acts in is over; the latest move waits with it.
    if (motion != nullptr) {
      laterMotion_ = *motion;
      hasLaterMotion_ = true;
    }
    motion = nullptr;
  } else if (motion != nullptr) {
    hasLaterMotion_ = false;
  } else if (hasLaterMotion_) {
    hasLaterMotion_ = false;
    motion = &laterMotion_;
  }
  if (motion != nullptr && overlay->MoveCursorToMouse(motion->x, motion->y, false)) EnterMouseMode();
  if (click != nullptr) {
    if (ApplyPointerButtons((click->buttons & 1) != 0, (click->buttons & 4) != 0, (click->buttons & 2) != 0)) {
      EnterMouseMode();
    }
  } else {
    // Every button change has been taken, or went by while the overlay was
    // not updated (a click that opened a menu is released over the menu):
    // the buttons are as the mouse last reported them, so a release the
    // overlay never saw does not swallow the next press.
    mode_ = (mode_ & ~(kLeftDown | kRightDown | kMiddleDown)) | ((mouseButtons_ & 1) != 0 ? kLeftDown : 0) |
            ((mouseButtons_ & 4) != 0 ? kRightDown : 0) | ((mouseButtons_ & 2) != 0 ? kMiddleDown : 0);
  }

  const PadState& pad = *pads_.GetPad(activePad_);
  padHeld_ = pad.GetHeld() != 0;
  if (actions_ != 0) {
    overlay->PostRequest(actions_);
    if ((actions_ & kActionPause) != 0) host_->SendBack(1);
    if ((actions_ & kActionArtMode) != 0) RequestArtMode(!host_->IsClassicShown());
    if ((actions_ & kActionCommentary) != 0) PressCommentaryKey();
    if ((actions_ & kActionDpadLeft) != 0) CycleSelection(1);
    if ((actions_ & kActionDpadRight) != 0) CycleSelection(-1);
    if ((actions_ & kActionClassicDot) != 0) host_->PostClassicKey(kClassicDotKey);
  }

  ApplySticks(overlay, controlMode, seconds);
  ApplySkip(overlay);
  ApplyTouch(overlay, controlMode);

  const int32_t selection = host_->GetClassicFacts().selection;
  if (selection != lastSelection_) {
    lastSelection_ = selection;
    host_->SetOverlayStyle(selection);
  }
}

void GameInputController::ApplySticks(GameplayOverlay* overlay, uint32_t controlMode, float seconds) {
  const PadState& pad = *pads_.GetPad(activePad_);
  if ((actions_ & kActionSnapToHotspot) != 0) {
    overlay->SnapCursorToHotspot(pad.GetAxis(kRightStickX), pad.GetAxis(kRightStickY), seconds);
    EnterPadMode();
    return;
  }
  // A stick held exactly on the anti-diagonal (x = -y) sums to 0 and does not move the cursor.
  const float x = pad.GetAxis(kLeftStickX), y = pad.GetAxis(kLeftStickY);
  if (x + y != 0.0f) {
    overlay->MoveCursorByStick(x, y, seconds);
    EnterPadMode();
  }
  if ((controlMode & kVerbBar) != 0) {
    const float rx = pad.GetAxis(kRightStickX), ry = pad.GetAxis(kRightStickY);
    if (rx + ry != 0.0f) {
      overlay->MoveCursorByStick(rx, ry, seconds);
      EnterPadMode();
    }
  }
}

void GameInputController::ApplySkip(GameplayOverlay* overlay) {
  const bool pressed = (actions_ & kActionSkipPressed) != 0;
  const bool held = (actions_ & kActionSkipHeld) != 0;
  if (host_->IsZindleGameActive()) {
    if (pressed) host_->SkipCutscene();
    return;
  }
  if (pressed) {
    const ClassicInputFacts facts = host_->GetClassicFacts();
    if (facts.altActionRoom) {
      overlay->PostRequest(2);
    } else if (facts.cutscene || host_->IsEndRoom()) {
      host_->SetSkipButtonHeld(true);
    }
  } else if (held) {
    if (host_->IsSkipReady()) host_->SkipCutscene();
  } else {
    host_->SetSkipButtonHeld(false);
  }
}

void GameInputController::ApplyTouch(GameplayOverlay* overlay, uint32_t controlMode) {
  const uint32_t interaction = controlMode & kInteraction;
  if (query_.Find(&touch_, TouchQuery::kBegan)) {
    EnterTouchMode();
    const qon::Vector2 point = query_.First()->GetPixelPosition();
    overlay->SetCursorIfChanged(point.x, point.y);
    overlay->AddRefreshBits(2);
    touchHold_.Start(kTouchHoldMs);
    if (interaction == kInventoryOpen) overlay->PostRequest(0x8000);
  }

  mode_ &= ~kFingerDown;
  if (query_.Find(&touch_, TouchQuery::kTouching)) {
    mode_ |= kFingerDown;
    EnterTouchMode();
    const TouchFinger* first = query_.First();
    const qon::Vector2 point = first->GetPixelPosition();
    overlay->SetCursorIfChanged(point.x, point.y);
    if (touchHold_.IsActive() && touchHold_.IsExpired()) {
      touchHold_.Clear();
      // A still single finger held for the countdown opens the verb wheel.
      if (first->GetMovement() <= TouchQuery::kTapMovement && query_.Count() == 1 &&
          (interaction == kFreeCursor || interaction == kInventoryOpen)) {
        overlay->SetWheelOpen(true, true);
      }
    }
  }

  if (query_.Find(&touch_, TouchQuery::kEnded)) {
    if (interaction == kFreeCursor) {
      if (overlay->HasCursorItem()) overlay->PostRequest(4);
    } else if (interaction == kInventoryOpen) {
      if (overlay->HasCursorItem() && query_.First()->GetMovement() > TouchQuery::kTapMovement) {
        overlay->PostRequest(0x8000);
      }
    } else if (interaction == kWheelOpen) {
      overlay->PostRequest(0x3000);
    }
  }

  if (query_.Find(&touch_, TouchQuery::kTap)) {
    if (interaction == kFreeCursor) {
      overlay->PostRequest(overlay->HasCursorItem() ? 4 : 1);
    } else if (interaction == kInventoryOpen || interaction == kVerbBar) {
      overlay->PostRequest(1);
    } else if (interaction == kWheelOpen) {
      overlay->PostRequest(0x3000);
    } else if (interaction == kBlocked) {
      host_->PostClassicKey(kClassicDotKey);
    }
  }

  if (query_.Find(&touch_, TouchQuery::kPinch)) RequestArtMode(true);
  if (query_.Find(&touch_, TouchQuery::kSpread)) RequestArtMode(false);
}

void GameInputController::ResolveRightPress(GameplayOverlay* overlay, uint32_t controlMode, float seconds,
                                            bool newPress) {
  rightPressWaited_ += seconds;
  if ((controlMode & kInteraction) != kFreeCursor || overlay->HasCursorItem()) {
    rightPressWaiting_ = false;  // the room no longer takes it
    return;
  }
  if (!newPress && !overlay->IsHoverCurrent() && rightPressWaited_ < kRightPressWaitSeconds) return;
  rightPressWaiting_ = false;
  PostRightPress(overlay);
}

// Over a thing the wheel opens; elsewhere it is the engine's secondary click.
void GameInputController::PostRightPress(GameplayOverlay* overlay) {
  overlay->PostRequest(overlay->GetHoveredObject() != 0 ? 0x800 : 2);
}

bool GameInputController::IsNewPress(int32_t buttons) const {
  return ((buttons & 1) != 0 && (mode_ & kLeftDown) == 0) || ((buttons & 4) != 0 && (mode_ & kRightDown) == 0) ||
         ((buttons & 2) != 0 && (mode_ & kMiddleDown) == 0);
}

bool GameInputController::ApplyPointerButtons(bool left, bool right, bool middle) {
  const uint32_t before = mode_;
  mode_ = (mode_ & ~(kLeftDown | kRightDown | kMiddleDown)) | (left ? kLeftDown : 0) | (right ? kRightDown : 0) |
          (middle ? kMiddleDown : 0);
  const bool newLeft = left && (before & kLeftDown) == 0;
  const bool newRight = right && (before & kRightDown) == 0;
  const bool newMiddle = middle && (before & kMiddleDown) == 0;

  GameplayOverlay* overlay = host_->GetOverlay();
  if (overlay == nullptr) return false;
  const uint32_t requestsBefore = overlay->GetRequests();
  switch (overlay->GetControlMode() & kInteraction) {
    case kFreeCursor:
      if (overlay->HasCursorItem()) {
        if (newLeft) overlay->PostRequest(4);
        if (newRight) overlay->PostRequest(overlay->IsCancelShown() ? 0x10 : 0x800);
      } else {
        if (newLeft) overlay->PostRequest(1);
        if (newRight && host_->GetClassicFacts().altActionRoom) {
          overlay->PostRequest(2);
        } else if (newRight && !overlay->IsHoverCurrent()) {
          rightPressWaiting_ = true;  // ResolveRightPress decides
          rightPressWaited_ = 0.0f;
        } else if (newRight) {
          PostRightPress(overlay);
        }
      }
      if (newMiddle) overlay->PostRequest(0x4000);
      break;
    case kInventoryOpen:
      if (newLeft) overlay->PostRequest(0x8000);
      if (newRight) overlay->PostRequest(overlay->IsCancelShown() ? 0x10 : 0x800);
      if (newMiddle) overlay->PostRequest(0x10000);
      break;
    case kWheelOpen:
      if (newLeft || newRight) overlay->PostRequest(0x3000);
      break;
    case kVerbBar:
      if (newLeft) overlay->PostRequest(1);
      if (newRight) overlay->PostRequest(2);
      break;
    default:
      break;
  }
  return overlay->GetRequests() != requestsBefore;
}
