#pragma once
// GameInputController: the Game's input. It owns the four pad records, the
// touch input and the one InputState. Once per frame (before the Game frame)
// it polls pads and touch, maps the active pad (record 0) through the pad
// action table into an action word, builds the frame's 32-bit button word and
// hands it to the InputState. The host's event pump calls it for mouse and
// keyboard events; the in-game overlay calls ApplyToOverlay from its own
// update, which applies the frame's mouse, pad and touch input to the overlay
// and to a few shell actions (art mode, pause, skip, classic keys).
//
// Sections (game_input_controller.cpp): life cycle and the frame; buttons;
// mouse; keys and actions. ApplyToOverlay and its helpers are in
// game_input_overlay.cpp. Main thread only.

#include <cstdint>
#include <memory>

#include "game/input/button_set.h"
#include "game/input/input_state.h"
#include "game/input/pad_input.h"
#include "game/input/touch_input.h"
#include "game/services/shell_services.h"
#include "runtime/countdown_timer.h"

class GameplayOverlay;
class InputControllerHost;
class InputDeviceReads;

class GameInputController : public InputService {
 public:
  // Input-mode word: the three modes exclude each other.
  static constexpr uint32_t kMouseMode = 0x2;
  static constexpr uint32_t kLeftDown = 0x4;
  static constexpr uint32_t kRightDown = 0x8;
  static constexpr uint32_t kMiddleDown = 0x10;
  static constexpr uint32_t kPadMode = 0x20;
  static constexpr uint32_t kTouchMode = 0x40;
  static constexpr uint32_t kFingerDown = 0x80;

  static constexpr uint32_t kSelectionKeyGapMs = 750;  // "1"-"3" closer together are dropped
  static constexpr uint32_t kTouchHoldMs = 500;

  // reads: the Shift keys and fingers (SDL's unless a test gives its own).
  explicit GameInputController(InputControllerHost* host, InputDeviceReads* reads = nullptr);
  ~GameInputController() override;
  GameInputController(const GameInputController&) = delete;
  GameInputController& operator=(const GameInputController&) = delete;
  void AdoptHost(std::unique_ptr<InputControllerHost> host);  // the controller keeps it

  // --- Life cycle and the frame ---
  void Init() override;      // pads opened, finger events off, the InputState made; becomes the host's input target
  void Shutdown() override;  // pads closed, queues emptied, the InputState deleted
  void Update(float seconds) override;  // in Game states 3 and 4: pads (when enabled), touch, BuildButtons
  void BuildButtons();
  void SetPadsEnabled(bool enabled) override { padsEnabled_ = enabled; }
  void OnSnapshot() override;  // per classic frame: the dialogue-free flag
  void CheckPadSequences() override { pads_.CheckSequences(*pads_.GetPad(activePad_)); }

  // --- Events from the host ---
  void OnPadAdded(int32_t deviceIndex) { pads_.Open(deviceIndex); }
  void OnPadRemoved(int32_t instanceId) { pads_.CloseByInstance(instanceId); }
  void OnMouseButton(int32_t buttons, float x, float y) override;  // bit 0 left, 1 middle, 2 right
  void OnMouseMove(float x, float y) override;
  void SetButton(uint32_t bit) { buttons_.Set(bit, true); }
  void OnClassicKey(int32_t key, bool down);
  void RequestArtMode(bool classic);
  void ToggleArtMode();
  void PressCommentaryKey();

  // --- The overlay and the Game ---
  void ApplyToOverlay();  // once per overlay update
  bool ApplyPointerButtons(bool left, bool right, bool middle);  // true when a request was posted
  void WarpCursor(float x, float y);
  bool IsHotspotRevealHeld() override;
  void CycleSelection(int32_t step);

  // --- Readers ---
  InputState* GetInputState() const { return state_; }
  uint32_t* GetInputModeWord() { return &mode_; }  // the overlay reads it
  uint32_t GetInputMode() const { return mode_; }
  bool GetControlsModeBit() override { return (mode_ & kPadMode) != 0; }
  uint32_t GetActionWord() const { return actions_; }
  uint32_t GetButtonWord() const { return buttons_.GetBits(); }
  bool IsPadHeld() const { return padHeld_; }
  bool IsLeftButtonDown() const { return leftButtonDown_; }
  uint32_t GetPressedButtons() override { return state_ != nullptr ? state_->GetPressedButtons() : 0; }
  bool IsMouseButtonDown() override { return leftButtonDown_; }
  bool IsDialogueFree() const { return dialogueFree_; }
  PadInput& GetPads() { return pads_; }
  TouchInput& GetTouch() { return touch_; }
  InputControllerHost* GetHost() const { return host_; }
  // Accept and back presses of this frame, each taken once (the least menus read them).
  bool TakeAcceptPress() override { return TakePress(4); }
  bool TakeBackPress() override { return TakePress(5); }
  bool TakeClick() override;  // a left-button press of this frame, taken once

 private:
  void EnterMouseMode();
  void EnterPadMode();
  void EnterTouchMode();
  void PostSelectionKey(int32_t key);
  bool TakePress(uint32_t bit);
  void ApplySticks(GameplayOverlay* overlay, uint32_t controlMode, float seconds);
  void ApplySkip(GameplayOverlay* overlay);
  void ApplyTouch(GameplayOverlay* overlay, uint32_t controlMode);
  bool IsNewPress(int32_t buttons) const;  // a button of the record that the overlay has not seen down
  // A waiting right press acts once the engine has looked under the cursor;
  // `newPress`: another press came, and the waiting one acts first.
  void ResolveRightPress(GameplayOverlay* overlay, uint32_t controlMode, float seconds, bool newPress);
  static void PostRightPress(GameplayOverlay* overlay);  // the wheel over a thing, else the secondary click

  InputControllerHost* host_;
  std::unique_ptr<InputControllerHost> ownedHost_;
  InputDeviceReads* reads_;

  uint32_t mode_ = 0;
  int32_t activePad_ = 0;
  int32_t lastSelection_ = 0;
  bool dialogueFree_ = true;
  PadInput pads_;
  bool padsEnabled_ = false;
  TouchInput touch_;
  TouchQuery query_;
  InputState* state_ = nullptr;
  bool dpadEnabled_ = true;
  ButtonSet buttons_;
  uint32_t actions_ = 0;
  bool padHeld_ = false;
  bool leftButtonDown_ = false;
  int32_t mouseButtons_ = 0;  // the buttons of the mouse's latest report
  // The pad has acted since the mouse last moved: the (hidden) system pointer
  // is not where the cursor is, and a press without a move acts at the cursor.
  bool pointerLeftBehind_ = false;
  PointerEvent laterMotion_;  // a move that came after the frame's press, for the next frame
  bool hasLaterMotion_ = false;
  // A right press in the room opens the wheel over a thing and is the
  // engine's secondary click elsewhere, as the engine's hover says; a press
  // that came with a move waits until the engine has looked where it went
  // down (a pass or so), the moves after it with it.
  bool rightPressWaiting_ = false;
  float rightPressWaited_ = 0.0f;  // seconds
  bool gestureThisFrame_ = false;
  qon::CountdownTimer touchHold_;
  uint32_t lastSelectionKeyMs_ = 0;
  bool selectionKeyPosted_ = false;  // the first selection key of a run always passes
  uint32_t taken_ = 0;               // accept/back presses already taken this frame
  bool clickPending_ = false;        // a left-button press since the last update
  bool clickThisFrame_ = false;      // ... made this frame's by the update; TakeClick clears it
};
