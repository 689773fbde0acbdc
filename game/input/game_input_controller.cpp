/*
 * Turns input that arrives between frames into per-frame state. Mouse events are queued and
 * SetButton sets bits as they come; BuildButtons then adds the pad and touch, hands the button
 * word to the InputState and clears it, so a bit lasts one build. Init must run first because it
 * makes the InputState: without one, BuildButtons does nothing and pointer events are not queued.
 * Classic keys bypass the button word and go straight to the host, after checks on menus and the
 * overlay.
 */
#include "game/input/game_input_controller.h"

// Sections: life cycle and the frame, buttons, mouse, keys and actions.

#include "game/input/host_input_events.h"
#include "game/input/input_controller_host.h"
#include "game/input/input_device_reads.h"
#include "game/input/pad_action_table.h"
#include "game/tasks/ui_task_interfaces.h"

namespace {

// Game states in which input is read.
constexpr int32_t kMenusState = 3;
constexpr int32_t kRunningState = 4;

// Pad value indices (pad_input.h).
enum : int {
  kPadA = 0, kPadB = 1, kPadY = 3, kPadBack = 4, kPadStart = 5,
  kPadLeft = 8, kPadRight = 9, kPadUp = 10, kPadDown = 11,
  kLeftStickLeft = 15, kLeftStickRight = 16, kLeftStickUp = 17, kLeftStickDown = 18,
  kRightStickLeft = 22, kRightStickRight = 23, kRightStickUp = 24, kRightStickDown = 25,
  kLeftShoulder = 26, kLeftTrigger = 27, kRightShoulder = 28, kRightTrigger = 29,
};

}  // namespace

// --- Life cycle and the frame ---

GameInputController::GameInputController(InputControllerHost* host, InputDeviceReads* reads)
    : host_(host), reads_(reads != nullptr ? reads : SdlInputDeviceReads()), touch_(reads_) {}

GameInputController::~GameInputController() {
  // A non-null state_ means Init ran with no Shutdown since, so an explicit Shutdown is not
  // repeated here.
  if (state_ != nullptr) Shutdown();
}

void GameInputController::AdoptHost(std::unique_ptr<InputControllerHost> host) {
  ownedHost_ = std::move(host);
  host_ = ownedHost_.get();
}

// Calling this again keeps the existing InputState and its queues, but resets the mode and the
// active pad.
void GameInputController::Init() {
  pads_.OpenAll();
  touch_.DisableEvents();
  if (state_ == nullptr) state_ = new InputState();
  activePad_ = 0;
  mode_ = 0;
  HostSetInputController(this);
}

void GameInputController::Shutdown() {
  // Unregisters only itself, so another controller that has since become the host's target stays
  // in place.
  if (HostGetInputController() == this) HostSetInputController(nullptr);
  pads_.CloseAll();
  if (state_ != nullptr) {
    state_->ClearPointerQueues();
    delete state_;
    state_ = nullptr;
  }
}

void GameInputController::Update(float seconds) {
  const int32_t gameState = host_->GetGameState();
  // In other states nothing is built or cleared: bits from SetButton and a pending click wait for
  // the next update in state 3 or 4.
  if (gameState != kMenusState && gameState != kRunningState) return;
  if (padsEnabled_) pads_.PollAll(seconds);
  touch_.Poll(seconds);
  BuildButtons();
}

void GameInputController::OnSnapshot() {
  dialogueFree_ = host_->IsClassicShown() ? true : !host_->IsDialogShowing();
}

// --- Buttons ---

void GameInputController::BuildButtons() {
  if (state_ == nullptr) return;
  const PadState& pad = *pads_.GetPad(activePad_);
  actions_ = 0;
  if (GameplayOverlay* overlay = host_->GetOverlay()) {
    actions_ = MatchPadAction(pad, overlay->GetControlMode());
    if (actions_ != 0) EnterPadMode();
  }

  // A and B pressed in the same frame cancel out and set neither bit. A with Back sets only bit 4,
  // because Back is looked at only when A was not pressed.
  if (pad.WasButtonPressed(kPadA)) {
    if (!pad.WasButtonPressed(kPadB)) buttons_.Set(4, true);
  } else {
    if (pad.WasButtonPressed(kPadB)) buttons_.Set(5, true);
    if (pad.IsButtonHeld(kPadBack)) buttons_.Set(5, true);
  }
  // Unlike bits 4 and 5, this one is assigned either way, so a value from SetButton is
  // overwritten. The same holds for the stick, Start and shoulder bits below.
  buttons_.Set(6, pad.WasButtonPressed(kPadY));

  // Directions only add to what the keyboard set.
  auto held = [&pad](int value) { return pad.IsButtonHeld(value); };
  if ((dpadEnabled_ && held(kPadUp)) || held(kLeftStickUp) || held(kRightStickUp)) buttons_.Set(0, true);
  if ((dpadEnabled_ && held(kPadLeft)) || held(kLeftStickLeft) || held(kRightStickLeft)) buttons_.Set(3, true);
  if ((dpadEnabled_ && held(kPadDown)) || held(kLeftStickDown) || held(kRightStickDown)) buttons_.Set(2, true);
  if ((dpadEnabled_ && held(kPadRight)) || held(kLeftStickRight) || held(kRightStickRight)) buttons_.Set(1, true);

  buttons_.Set(28, held(kLeftStickUp));
  buttons_.Set(30, held(kLeftStickDown));
  buttons_.Set(31, held(kLeftStickLeft));
  buttons_.Set(29, held(kLeftStickRight));
  buttons_.Set(24, held(kRightStickUp));
  buttons_.Set(26, held(kRightStickDown));
  buttons_.Set(27, held(kRightStickLeft));
  buttons_.Set(25, held(kRightStickRight));
  buttons_.Set(8, held(kPadStart));
  buttons_.Set(12, held(kLeftShoulder));
  buttons_.Set(13, held(kRightShoulder));

  // Triggers touch their bits only on a press or a release. An idle trigger therefore leaves a bit
  // from SetButton alone, and a held one shows for a single build, since the word is cleared
  // afterwards.
  if (pad.WasButtonPressed(kRightTrigger)) buttons_.Set(15, true);
  if (pad.WasButtonReleased(kRightTrigger)) buttons_.Set(15, false);
  if (pad.WasButtonPressed(kLeftTrigger)) buttons_.Set(14, true);
  if (pad.WasButtonReleased(kLeftTrigger)) buttons_.Set(14, false);

  if (dpadEnabled_) {
    auto pressed = [&pad](int value) { return pad.WasButtonPressed(value); };
    if (pressed(kPadUp)) {
      // Diagonals need both directions newly pressed in the same frame: Up with Right gives 18,
      // but Up while Right is already held gives 16. Vertical is tested first, so one press sets
      // just one of bits 16 to 23.
      buttons_.Set(pressed(kPadRight) ? 18 : pressed(kPadLeft) ? 17 : 16, true);
    } else if (pressed(kPadDown)) {
      buttons_.Set(pressed(kPadRight) ? 23 : pressed(kPadLeft) ? 22 : 21, true);
    } else if (pressed(kPadLeft)) {
      buttons_.Set(19, true);
    } else if (pressed(kPadRight)) {
      buttons_.Set(20, true);
    }
  }

  // The frame's touch point: a tap overrides a touching finger.
  const int32_t kinds[] = {TouchQuery::kTouching, TouchQuery::kTap};
  for (int32_t kind : kinds) {
    if (!query_.Find(&touch_, kind)) continue;
    gestureThisFrame_ = true;
    const qon::Vector2 point = query_.First()->GetPixelPosition();
    state_->gesture = {point.x, point.y, kind};
  }

  // The InputState must get the word before it is cleared below.
  state_->Update(buttons_, host_->GetFrameMilliseconds());
  // The gesture record keeps its old point when no finger is found; this flag tells whether it
  // belongs to the current frame.
  state_->gesturePresent = gestureThisFrame_;
  gestureThisFrame_ = false;
  state_->AgePointerQueues();
  buttons_.Clear();
  taken_ = 0;
  // The click moves from pending to current here, so one that comes after this build waits for the
  // next, and one nobody took is dropped then.
  clickThisFrame_ = clickPending_;
  clickPending_ = false;
}

bool GameInputController::TakeClick() {
  if (!clickThisFrame_) return false;
  clickThisFrame_ = false;
  return true;
}

bool GameInputController::TakePress(uint32_t bit) {
  // The bit must be below 32: this shift does not wrap the number as ButtonSet does.
  if (state_ == nullptr || !state_->GetPressed().IsSet(bit) || (taken_ & (1u << bit)) != 0) return false;
  taken_ |= 1u << bit;
  return true;
}

// --- Mouse ---

void GameInputController::OnMouseButton(int32_t buttons, float x, float y) {
  // The argument is the whole set of buttons now down, not a change. Going from 0 to 1 is a click;
  // going from 1 to 5 adds the right button and is none. This must be tested before
  // leftButtonDown_ is updated.
  if ((buttons & 1) != 0 && !leftButtonDown_) clickPending_ = true;
  // A press carries the pointer's place: the moves queued before it are behind it.
  if ((buttons & ~mouseButtons_) != 0 && state_ != nullptr) state_->DropPointerMotions();
  leftButtonDown_ = (buttons & 1) != 0;
  mouseButtons_ = buttons;
  GameplayOverlay* overlay = host_->GetOverlay();
  if (overlay != nullptr && host_->IsGameplayActive() && !host_->IsMainMenuOpen() && !host_->IsPausingMenuOpen()) {
    // After the pad, the mouse has not moved: the button acts where the
    // player sees the cursor, not at the pointer's old hidden place.
    if (pointerLeftBehind_) overlay->GetCursorPosition(&x, &y);
    overlay->ClampToPlayArea(&x, &y);
  }
  if (state_ != nullptr) state_->PushPointerEvent(buttons, x, y);
}

void GameInputController::OnMouseMove(float x, float y) {
  pointerLeftBehind_ = false;
  GameplayOverlay* overlay = host_->GetOverlay();
  if (overlay != nullptr && host_->IsGameplayActive() && !host_->IsMainMenuOpen() && !host_->IsPausingMenuOpen()) {
    overlay->ClampToPlayArea(&x, &y);
  }
  if (state_ != nullptr) state_->PushSecondPointerEvent(x, y);
}

void GameInputController::EnterMouseMode() {
  // The pointer is moved only on entering the mode; doing it on later calls would keep pulling it
  // back to the overlay's cursor.
  if ((mode_ & kMouseMode) != 0) return;
  mode_ = (mode_ & ~(kPadMode | kTouchMode)) | kMouseMode;
  if (GameplayOverlay* overlay = host_->GetOverlay()) {
    float x = 0.0f, y = 0.0f;
    overlay->GetCursorPosition(&x, &y);
    host_->SetPointerPosition(x, y, false);
    pointerLeftBehind_ = false;
  }
}

void GameInputController::EnterPadMode() {
  // Set ahead of the early return, because a mouse move clears the flag while the mode word can
  // still say pad.
  pointerLeftBehind_ = true;
  if ((mode_ & kPadMode) != 0) return;
  mode_ = (mode_ & ~(kMouseMode | kTouchMode)) | kPadMode;
}

void GameInputController::EnterTouchMode() {
  if ((mode_ & kTouchMode) != 0) return;
  mode_ = (mode_ & ~(kMouseMode | kPadMode)) | kTouchMode;
}

// --- Keys and actions ---

void GameInputController::OnClassicKey(int32_t key, bool down) {
  if (!down) return;
  // A key pressed on a menu or a box is that screen's: posted, it would wait
  // for the game and act there (a verb chosen on the title, in the hall).
  if (host_->IsMainMenuOpen() || host_->IsPausingMenuOpen() || host_->HasMenuTask("Message Box")) return;
  // This path comes before the overlay checks, so it needs no overlay, and its number keys are not
  // throttled.
  if (host_->IsZindleGameActive()) {
    host_->PostClassicKey(key);
    return;
  }
  GameplayOverlay* overlay = host_->GetOverlay();
  if (overlay == nullptr || overlay->IsInventoryOpen() || overlay->IsWheelOpen()) return;
  if (key >= '1' && key <= '3') {
    PostSelectionKey(key);
    return;
  }
  host_->PostClassicKey(key);
}

void GameInputController::PostSelectionKey(int32_t key) {
  if (host_->GetUserState() == 1) return;
  const uint32_t now = qon::CountdownTimer::NowMs();
  // The gap runs from the last key posted, as dropped keys do not restart it: after a post at 0
  // ms, 750 is dropped and 751 passes. Unsigned subtraction keeps the result right when the clock
  // wraps.
  if (selectionKeyPosted_ && now - lastSelectionKeyMs_ <= kSelectionKeyGapMs) return;
  selectionKeyPosted_ = true;
  lastSelectionKeyMs_ = now;
  host_->PostClassicKey(key);
}

void GameInputController::RequestArtMode(bool classic) {
  // The cross-fade is requested even if the check below then refuses the art mode change.
  if (classic && host_->HasMenuTask("Start Game")) host_->RequestTitleCrossFade();
  if (host_->IsGameplayInputAllowed() && !host_->IsClassicFiberWaiting()) host_->SetArtMode(classic);
}

void GameInputController::ToggleArtMode() { RequestArtMode(!host_->IsClassicShown()); }

void GameInputController::PressCommentaryKey() {
  if (!host_->IsGameplayInputAllowed()) return;
  // Only sets a bit, so the press reaches the InputState with the next build.
  buttons_.Set(host_->IsCommentaryPlaying() ? 11 : 10, true);
}

// Steps through selections 1, 2 and 3, which post keys '2', '3' and '1'. From 1 with step 1, the
// first try is 2, which needs bitVariable177; failing that, the second is 3, which needs
// bitVariable176. If both are off, nothing is posted.
void GameInputController::CycleSelection(int32_t step) {
  GameplayOverlay* overlay = host_->GetOverlay();
  if (overlay != nullptr && !overlay->IsInteractionEnabled()) return;
  const ClassicInputFacts facts = host_->GetClassicFacts();
  uint16_t w = static_cast<uint16_t>(facts.selection);
  for (int attempt = 0; attempt < 2; ++attempt) {
    w = static_cast<uint16_t>(w + step);
    // Stepping below 0 wraps in 16 bits, so 0 - 1 is 65535 and lands here just as 3 + 1 does.
    if (w > 3 || w == 1) {
      PostSelectionKey('2');
      return;
    }
    if (w == 0) w = 3;
    if (w == 2 && facts.bitVariable177) {
      PostSelectionKey('3');
      return;
    }
    if (w == 3 && facts.bitVariable176) {
      PostSelectionKey('1');
      return;
    }
  }
}

void GameInputController::WarpCursor(float x, float y) {
  if (GameplayOverlay* overlay = host_->GetOverlay()) overlay->SetCursor(x, y);
  host_->SetPointerPosition(x, y, false);
  // Cursor and system pointer now agree, so the next press can use its own position.
  pointerLeftBehind_ = false;
}

bool GameInputController::IsHotspotRevealHeld() {
  if (reads_->IsShiftHeld() || (actions_ & kActionRevealHotspots) != 0) return true;
  // By touch, the reveal needs the hold countdown to have run out and at least two fingers down,
  // none moved beyond the tap limit. The local query leaves query_ undisturbed.
  if (!touchHold_.IsExpired()) return false;
  TouchQuery query;
  if (!query.Find(&touch_, TouchQuery::kTouching) || query.Count() < 2) return false;
  for (const TouchFinger* finger = query.First(); finger != nullptr; finger = query.Next()) {
    if (finger->GetMovement() > TouchQuery::kTapMovement) return false;
  }
  return true;
}
