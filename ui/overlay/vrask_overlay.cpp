#include "ui/overlay/vrask_overlay.h"

// Sections: task, cursor, requests, the engine link.

#include <algorithm>

#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"

namespace UI {

namespace {

constexpr uint32_t kHeldItemClickPending = 0x40;  // tick flag of a deferred held-item click
constexpr int kPrimary = 1;                       // the engine's mouse buttons
constexpr int kSecondary = 2;

float Clamp(float value, float low, float high) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

}  // namespace

VraskOverlay::VraskOverlay(GameInputController* input) : GameplayOverlay("UI::VraskOverlay"), input_(input) {}

// --- Task ---

int32_t VraskOverlay::Start() {
  SetCursor((dialogArea_.minX + dialogArea_.maxX) * 0.5f, (dialogArea_.minY + dialogArea_.maxY) * 0.5f);
  return 0;
}

int32_t VraskOverlay::Update(uint32_t) { return 0; }

void VraskOverlay::UpdateInteraction(uint32_t) {
  if (input_ != nullptr) input_->ApplyToOverlay();
  WriteMousePosition();
  WriteMouseButtons(requests_);
  requests_ = 0;
}

// --- Cursor ---

void VraskOverlay::SetPlayArea(float left, float top, float right, float bottom, float playLeft, float playTop,
                               float playRight, float playBottom) {
  dialogArea_ = {left, top, right, bottom};
  freeArea_ = {playLeft, playTop, playRight, playBottom};
  ClampToPlayArea(&cursorX_, &cursorY_);
}

void VraskOverlay::ClampToPlayArea(float* x, float* y) {
  *x = Clamp(*x, freeArea_.minX, freeArea_.maxX);
  const bool dialog = input_ != nullptr && input_->GetHost()->IsDialogShowing();
  const Area& rows = dialog ? dialogArea_ : freeArea_;
  *y = Clamp(*y, rows.minY, rows.maxY);
}

void VraskOverlay::SetCursor(float x, float y) {
  ClampToPlayArea(&x, &y);
  cursorX_ = lastCursorX_ = x;
  cursorY_ = lastCursorY_ = y;
}

void VraskOverlay::SetCursorIfChanged(float x, float y) {
  if (x == cursorX_ && y == cursorY_) return;
  SetCursor(x, y);
}

bool VraskOverlay::MoveCursorToMouse(float x, float y, bool force) {
  if (x == cursorX_ && y == cursorY_ && !force) return false;
  SetCursor(x, y);
  return true;
}

bool VraskOverlay::MoveCursorByStick(float x, float y, float seconds) {
  // A vector longer than 1 is divided by its squared length.
  const float s = 1.0f / std::max(1.0f, x * x + y * y);
  const bool earlierGame = input_ != nullptr && input_->GetHost()->IsZindleGameActive();
  const float speed = (dialogArea_.maxX - dialogArea_.minX) * (earlierGame ? 0.4f : 0.7f) * seconds;
  cursorX_ = Clamp(cursorX_ + x * s * speed, freeArea_.minX, freeArea_.maxX);
  cursorY_ = Clamp(cursorY_ + y * s * speed, freeArea_.minY, freeArea_.maxY);
  lastCursorX_ = cursorX_;
  lastCursorY_ = cursorY_;
  return true;
}

// --- Requests ---

uint32_t VraskOverlay::GetControlMode() {
  const bool classic = input_ != nullptr && input_->GetHost()->IsClassicShown();
  return kVerbBarMode | (classic ? kClassicArt : kRemasteredArt);
}

void VraskOverlay::PostRequest(uint32_t bits) {
  // 4 alone is the held-item click, which waits for the next classic tick.
  if (bits == 4) {
    tickFlags_ |= kHeldItemClickPending;
    return;
  }
  requests_ |= bits;
}

void VraskOverlay::SetInventoryOpen(bool open, bool deferred) {
  if (deferred) PostRequest(open ? 0x4000 : 0x10000);
}

void VraskOverlay::SetWheelOpen(bool open, bool deferred) {
  if (deferred) PostRequest(open ? 0x800 : 0x2000);
}

bool VraskOverlay::IsInteractionEnabled() {
  if (input_ == nullptr) return false;
  InputControllerHost* host = input_->GetHost();
  const ClassicInputFacts facts = host->GetClassicFacts();
  return host->IsGameplayInputAllowed() && !facts.cutscene && facts.dialogChoiceCount == 0;
}

// --- The engine link ---

void VraskOverlay::ScreenToClassic(float x, float y, float* classicX, float* classicY) {
  float screen[4] = {0, 0, 1, 1}, view[4] = {0, 0, 1, 1};
  float lead = 0.0f;
  if (input_ != nullptr) {
    InputControllerHost* host = input_->GetHost();
    host->GetClassicViewMapping(screen, view);
    // The remastered picture shows the room from its own eased camera: while
    // that lags behind the engine's, a point of the picture lies that much
    // further back in the engine's view. The classic picture and the earlier
    // game show the engine's camera itself.
    if (!host->IsClassicShown() && !host->IsZindleGameActive()) lead = host->GetClassicCameraLead();
  }
  if (screen[2] <= 0.0f || screen[3] <= 0.0f) {
    *classicX = *classicY = 0.0f;
    return;
  }
  *classicX = Clamp(view[0] + (x - screen[0]) * view[2] / screen[2] - lead, 0.0f, view[2] - 1.0f);
  *classicY = Clamp(view[1] + (y - screen[1]) * view[3] / screen[3], 0.0f, view[3] - 1.0f);
}

void VraskOverlay::WriteMousePosition() {
  float x = 0.0f, y = 0.0f;
  ScreenToClassic(cursorX_, cursorY_, &x, &y);
  if (input_ != nullptr && input_->GetHost()->IsZindleGameActive()) {
    if (x >= 2.0f) x -= 2.0f;
    if (y >= 7.0f) y -= 7.0f;
  }
  vrask::hostSetMousePos(static_cast<int>(x), static_cast<int>(y));
}

void VraskOverlay::WriteMouseButtons(uint32_t requests) {
  vrask::HostState& engine = vrask::vraskState().host;
  engine.heldButtons &= ~(kPrimary | kSecondary);
  if (input_ != nullptr && input_->GetHost()->IsDialogShowing()) {
    engine.latchedButtons &= ~(kPrimary | kSecondary);
    return;
  }
  // The verb bar: clicks pass straight to the engine; it reads them once.
  if ((requests & 0x1) != 0) engine.latchedButtons |= kPrimary;
  if ((requests & 0x2) != 0) engine.latchedButtons |= kSecondary;
}

}  // namespace UI
