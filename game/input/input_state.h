#pragma once
// InputState: the one per-frame record of abstract input that every screen
// reads. The input controller writes it once per frame: the 32 buttons down
// this frame (keyboard and the active pad), the frame's mouse button changes
// and motion (two small queues) and the frame's touch point. Readers test bits
// of the pressed set and take the head of each queue.
//
// Bits of the sets:
//   0 up, 1 right, 2 down, 3 left (arrows, d-pad, either stick)
//   4 accept (Return, A), 5 back (Backspace, Delete, Escape in menus; B, BACK)
//   6 secondary (Y), 8 start (START)
//   10 commentary key while commentary is idle, 11 while it plays
//   12 left page, 13 right page (shoulders)
//   14 previous tab, 15 next tab (Page Up/Down in menus; the triggers)
//   16-23 d-pad pressed this frame: up, up-left, up-right, left, right, down,
//         down-left, down-right
//   24-27 right stick up, right, down, left; 28-31 left stick up, right, down, left
//   Bits 7 and 9 are never set.
//
// Auto-repeat: a held bit pulses in pressed first after
// "Input.AutoRepeatDelayMS" (500) and then after every
// "Input.InitialRepeatDelayMS" (300), both tweaks re-read at every update.
// One repeating flag serves all 32 bits. Keyboard bits are held for one update
// only (the controller clears its word after each update) and never repeat;
// pad bits stay set while held and do.
//
// Queues: 6 button records and 2 motion records; a full queue drops the new
// record. Ageing looks at each queue's head only: a fresh head is kept one
// more frame, an aged one is removed. Main thread only.

#include <cstdint>

#include "game/input/button_set.h"
#include "twodee/ui/ui_input.h"

using PointerEvent = TwoDee::UI::PointerEvent;

class InputState : public TwoDee::UI::InputSource {
 public:
  static constexpr uint32_t kPointerQueueSize = 6;
  static constexpr uint32_t kSecondQueueSize = 2;
  static constexpr uint32_t kDefaultFirstRepeatMs = 500;
  static constexpr uint32_t kDefaultRepeatIntervalMs = 300;
  static constexpr const char* kFirstRepeatTweak = "Input.AutoRepeatDelayMS";
  static constexpr const char* kRepeatIntervalTweak = "Input.InitialRepeatDelayMS";

  InputState();  // registers both tweaks (a second registration is refused and ignored)

  // Once per frame: previous = held, held = down, pressed = new bits + repeats.
  void Update(ButtonSet down, uint32_t elapsedMs);
  const ButtonSet& GetPressed() const { return pressed_; }
  const ButtonSet& GetHeld() const { return held_; }
  const ButtonSet& GetPrevious() const { return previous_; }
  bool IsRepeating() const { return repeating_; }

  void PushPointerEvent(int32_t buttons, float x, float y);  // a mouse button change
  void PushSecondPointerEvent(float x, float y);             // a mouse motion; into a full queue it replaces the newest
  const PointerEvent* PeekPointerEvent() const override;
  const PointerEvent* PeekSecondPointerEvent() const override;
  void AgePointerQueues();   // once per frame after Update
  void ClearPointerQueues(); // both counts 0
  void DropPointerMotions(); // the motion queue emptied

  // The frame's touch point; the controller rewrites present every frame and
  // the point only in frames with a gesture.
  bool gesturePresent = false;
  TwoDee::UI::GesturePoint gesture;

  // TwoDee::UI::InputSource
  uint32_t GetHeldButtons() const override { return held_.GetBits(); }
  uint32_t GetPressedButtons() const override { return pressed_.GetBits(); }
  bool GetGesturePoint(int32_t index, TwoDee::UI::GesturePoint* out) const override;

 private:
  ButtonSet held_;
  ButtonSet previous_;
  ButtonSet pressed_;
  uint32_t timers_[32] = {};
  uint32_t firstRepeatMs_ = kDefaultFirstRepeatMs;
  uint32_t repeatIntervalMs_ = kDefaultRepeatIntervalMs;
  bool repeating_ = false;
  PointerEvent staging_;
  PointerEvent second_[kSecondQueueSize];
  uint32_t secondCount_ = 0;
  PointerEvent pointer_[kPointerQueueSize];
  uint32_t pointerCount_ = 0;
};
