#include "game/input/input_state.h"

#include "runtime/tweak_registry.h"

InputState::InputState() {
  qon::TweakRegistry& tweaks = qon::TweakRegistry::Instance();
  tweaks.RegisterInt(kFirstRepeatTweak, 0, 500, 500, 100);
  tweaks.RegisterInt(kRepeatIntervalTweak, 0, 300, 300, 100);
}

void InputState::Update(ButtonSet down, uint32_t elapsedMs) {
  qon::TweakRegistry& tweaks = qon::TweakRegistry::Instance();
  firstRepeatMs_ = static_cast<uint32_t>(tweaks.GetInt(kFirstRepeatTweak, kDefaultFirstRepeatMs));
  repeatIntervalMs_ = static_cast<uint32_t>(tweaks.GetInt(kRepeatIntervalTweak, kDefaultRepeatIntervalMs));

  previous_ = held_;
  held_ = down;
  uint32_t pressed = held_.GetBits() & ~previous_.GetBits();
  for (uint32_t i = 0; i < 32; ++i) {
    if (held_.IsSet(i)) {
      // The press frame counts too: its elapsed time is already on the timer.
      timers_[i] += elapsedMs;
      const uint32_t limit = repeating_ ? repeatIntervalMs_ : firstRepeatMs_;
      if (timers_[i] > limit) {
        repeating_ = true;
        timers_[i] = 0;
        pressed |= 1u << i;
      }
    } else {
      // A release right after a pulse (timer 0) keeps the flag: the next held
      // bit then repeats first after the shorter interval.
      if (timers_[i] != 0) repeating_ = false;
      timers_[i] = 0;
    }
  }
  pressed_ = ButtonSet(pressed);
}

void InputState::PushPointerEvent(int32_t buttons, float x, float y) {
  if (pointerCount_ >= kPointerQueueSize) return;
  staging_.x = x;
  staging_.y = y;
  staging_.buttons = buttons;
  staging_.fresh = 1;
  pointer_[pointerCount_++] = staging_;
}

void InputState::PushSecondPointerEvent(float x, float y) {
  staging_.x = x;
  staging_.y = y;
  staging_.buttons = 0;
  staging_.fresh = 1;
  // X delivers every step of a movement, many between two frames: dropping
  // the later ones would leave the cursor where the pointer was a moment
  // ago, short of where it stopped. The newest record, never the head that
  // is being shown, takes the latest place instead.
  if (secondCount_ >= kSecondQueueSize) {
    second_[kSecondQueueSize - 1] = staging_;
    return;
  }
  second_[secondCount_++] = staging_;
}

const PointerEvent* InputState::PeekPointerEvent() const { return pointerCount_ != 0 ? &pointer_[0] : nullptr; }

const PointerEvent* InputState::PeekSecondPointerEvent() const {
  return secondCount_ != 0 ? &second_[0] : nullptr;
}

namespace {

void AgeQueue(PointerEvent* queue, uint32_t* count) {
  if (*count == 0) return;
  if (queue[0].fresh == 1) {
    queue[0].fresh = 0;
    return;
  }
  for (uint32_t i = 1; i < *count; ++i) queue[i - 1] = queue[i];
  --*count;
}

}  // namespace

void InputState::AgePointerQueues() {
  AgeQueue(second_, &secondCount_);
  AgeQueue(pointer_, &pointerCount_);
}

void InputState::ClearPointerQueues() {
  secondCount_ = 0;
  pointerCount_ = 0;
}

void InputState::DropPointerMotions() { secondCount_ = 0; }

bool InputState::GetGesturePoint(int32_t index, TwoDee::UI::GesturePoint* out) const {
  // The shell tracks one touch point per frame; the second is never present.
  if (index != 0 || !gesturePresent) return false;
  *out = gesture;
  return true;
}
