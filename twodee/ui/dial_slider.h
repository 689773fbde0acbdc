#pragma once
// TwoDee::UI::DialSlider: a horizontal track with a knob and a value between
// a minimum and a maximum in whole steps. The pointer sets it by clicking or
// dragging; the pad's left and right move it one step per press, or
// continuously (15 steps a second) while held in held-repeat mode. Left and
// right never navigate away from a slider.

#include <cstdint>

#include "runtime/colour.h"
#include "runtime/vector2.h"
#include "twodee/ui/control.h"

namespace TwoDee::UI {

// Fractions of the rectangle's width and height added to its x, y, width and height.
struct BoundsMargins {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

class DialSlider : public Control {
 public:
  static DialSlider* Create();

  Control* Clone() override;
  bool IsFocusable() const override { return focusable_; }
  bool IsSelectable() const override { return true; }
  bool OnMouseMove(float x, float y) override;
  bool OnMouseClick(const MouseEventArgs& args) override;
  void GetBounds(Rect& out, bool forClick) const override;
  void OnPadInput(PadEventArgs& args) override;

  // Called by the owner every frame: remembers whether the pointer is held and
  // runs the held-repeat mode.
  void Update(float seconds, bool pointerHeld);

  float GetValue() const { return value_; }
  float GetMinimum() const { return minimum_; }
  float GetMaximum() const { return maximum_; }
  float GetStep() const { return step_; }
  void SetRange(float minimum, float maximum, float step, float value);  // no clamping, no event
  void SetTrackColour(const qon::Colour& colour) { trackColour_ = colour; }
  void SetFocusedTrackColour(const qon::Colour& colour) { focusedTrackColour_ = colour; }
  void SetKnobColour(const qon::Colour& colour) { knobColour_ = colour; }
  void SetFocusedKnobColour(const qon::Colour& colour) { focusedKnobColour_ = colour; }
  void SetTrackImage(const qon::ResourceHandle& image) { trackImage_ = image; }
  void SetFocusedTrackImage(const qon::ResourceHandle& image) { focusedTrackImage_ = image; }
  void SetKnobImage(const qon::ResourceHandle& image) { knobImage_ = image; }
  void SetFocusedKnobImage(const qon::ResourceHandle& image) { focusedKnobImage_ = image; }
  void SetKnobSize(float width, float height) { knobSize_ = qon::Vector2(width, height); }
  void SetKnobOffset(const qon::Vector2& offset) { knobOffset_ = offset; }
  void SetClickMargins(const BoundsMargins& margins) { clickMargins_ = margins; }
  void SetHoverMargins(const BoundsMargins& margins) { hoverMargins_ = margins; }
  void SetHeldRepeat(bool heldRepeat) { heldRepeat_ = heldRepeat; }
  void SetFocusable(bool focusable) { focusable_ = focusable; }
  bool IsPointerHeld() const { return pointerHeld_; }

  ControlEvent<const ControlEventArgs&>& GetActivatedEvent() { return activated_; }
  ControlEvent<const ControlEventArgs&>& GetValueChangedEvent() { return valueChanged_; }

 protected:
  DialSlider() = default;
  void OnDraw(SpriteBuffer* buffer) override;
  void OnActivate() override;
  virtual void OnValueChanged();

 private:
  void SetValueFromPointer(float x);
  // value + delta, clamped, unless the value already sits on the bound it moves towards.
  void StepBy(float delta);
  float Clamp(float v) const;
  void DrawPart(SpriteBuffer* buffer, const qon::ResourceHandle& image, float left, float top, float right,
                float bottom, const qon::Colour& colour) const;

  bool focusable_ = true;
  qon::Colour focusedTrackColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour trackColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour focusedKnobColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour knobColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::ResourceHandle trackImage_;
  qon::ResourceHandle focusedTrackImage_;
  qon::ResourceHandle knobImage_;
  qon::ResourceHandle focusedKnobImage_;
  qon::Vector2 knobOffset_;
  qon::Vector2 knobSize_{1.0f, 1.0f};
  float value_ = 0.0f;
  float minimum_ = 0.0f;
  float maximum_ = 100.0f;
  float step_ = 1.0f;
  ControlEvent<const ControlEventArgs&> activated_;
  ControlEvent<const ControlEventArgs&> valueChanged_;
  BoundsMargins clickMargins_;
  BoundsMargins hoverMargins_;
  bool heldRepeat_ = false;
  bool pointerHeld_ = false;
};

}  // namespace TwoDee::UI
