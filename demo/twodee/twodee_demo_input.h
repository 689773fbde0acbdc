#pragma once
// The demo's input for the UI toolkit, fed from SDL events: the arrow keys
// are the pad's basic direction bits, Enter its activate bit, mouse buttons
// go into the pointer queue and mouse motion into the second queue. One event
// of each queue is taken per frame.

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <optional>

#include "twodee/ui/ui_input.h"

namespace TwoDeeDemo {

class DemoInput final : public TwoDee::UI::InputSource {
 public:
  // Window coordinates are multiplied by (scaleX, scaleY) into drawable pixels.
  void SetPointerScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
  }
  void OnEvent(const SDL_Event& event);
  void EndFrame();  // drops what this frame has read
  bool IsPointerHeld() const { return pointerHeld_; }

  uint32_t GetHeldButtons() const override { return held_; }
  uint32_t GetPressedButtons() const override { return pressed_; }
  const TwoDee::UI::PointerEvent* PeekPointerEvent() const override {
    return clicks_.empty() ? nullptr : &clicks_.front();
  }
  const TwoDee::UI::PointerEvent* PeekSecondPointerEvent() const override { return motion_ ? &*motion_ : nullptr; }
  bool GetGesturePoint(int32_t, TwoDee::UI::GesturePoint*) const override { return false; }

 private:
  uint32_t held_ = 0;
  uint32_t pressed_ = 0;
  std::deque<TwoDee::UI::PointerEvent> clicks_;
  std::optional<TwoDee::UI::PointerEvent> motion_;
  bool pointerHeld_ = false;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};

}  // namespace TwoDeeDemo
