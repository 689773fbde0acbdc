#pragma once
// What the UI controls read of the frame's input. The game shell's input state
// implements InputSource once per frame; a UI context is given one and reads
// the pad buttons and the head of each pointer queue through it. Readers never
// see devices. Main thread only.

#include <cstdint>

namespace TwoDee::UI {

// One pointer record, copied by value into the queues.
struct PointerEvent {
  float x = 0.0f;        // drawing coordinates of the window
  float y = 0.0f;
  int32_t buttons = 0;   // bit 0 left, bit 1 middle, bit 2 right, each while down; 0 for motion
  uint8_t fresh = 0;     // 1 when queued, 0 once it has been the head for one frame
};

// A touch point of the frame, in viewport pixels.
struct GesturePoint {
  float x = 0.0f;
  float y = 0.0f;
  int32_t kind = 0;      // 3 a finger is touching, 6 a tap ended this frame
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual uint32_t GetHeldButtons() const = 0;      // buttons down this frame
  virtual uint32_t GetPressedButtons() const = 0;   // went down this frame, plus auto-repeat pulses
  virtual const PointerEvent* PeekPointerEvent() const = 0;        // head of the button queue, or null
  virtual const PointerEvent* PeekSecondPointerEvent() const = 0;  // head of the motion queue, or null
  // The frame's touch points (index 0 and 1); false when that point is absent.
  virtual bool GetGesturePoint(int32_t index, GesturePoint* out) const = 0;
};

}  // namespace TwoDee::UI
