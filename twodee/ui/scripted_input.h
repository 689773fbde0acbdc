#pragma once
// Tests only: an InputSource whose frame the test writes field by field.

#include <cstdint>
#include <optional>

#include "twodee/ui/ui_input.h"

namespace TwoDee::UI::Testing {

class ScriptedInput final : public InputSource {
 public:
  uint32_t held = 0;
  uint32_t pressed = 0;
  std::optional<PointerEvent> pointer;
  std::optional<PointerEvent> secondPointer;
  std::optional<GesturePoint> gesture[2];

  uint32_t GetHeldButtons() const override { return held; }
  uint32_t GetPressedButtons() const override { return pressed; }
  const PointerEvent* PeekPointerEvent() const override { return pointer ? &*pointer : nullptr; }
  const PointerEvent* PeekSecondPointerEvent() const override { return secondPointer ? &*secondPointer : nullptr; }
  bool GetGesturePoint(int32_t index, GesturePoint* out) const override {
    if (index < 0 || index > 1 || !gesture[index]) return false;
    *out = *gesture[index];
    return true;
  }

  // One frame's worth, then everything is cleared again by Clear.
  void Move(float x, float y) { secondPointer = PointerEvent{x, y, 0, 1}; }
  void Click(float x, float y) { pointer = PointerEvent{x, y, 1, 1}; }
  void Clear() {
    held = pressed = 0;
    pointer.reset();
    secondPointer.reset();
    gesture[0].reset();
    gesture[1].reset();
  }
};

}  // namespace TwoDee::UI::Testing
