/*
 * Keeps one value in step between a track, a pointer and a pad. The pointer sets it from its place
 * along the track, while the pad moves it by an amount relative to where it stands; both routes
 * clamp, store the new value and then raise the value-changed event, so a handler reads the new
 * value. Dragging depends on the held flag that Update stores, so Update has to run every frame
 * even when held repeat is off. Drawing derives the knob's place from the value each time and
 * stores nothing.
 */
#include "twodee/ui/dial_slider.h"

#include <cmath>

#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/context.h"
#include "twodee/ui/navigation.h"
#include "twodee/ui/ui_input.h"

namespace TwoDee::UI {
namespace {

constexpr float kHeldStepsPerSecond = 15.0f;

// The fractions apply to the width and height passed in, not to those of r, so two sets of margins
// add up instead of compounding: a height of 40 with 0.5 and then 1.0 becomes 40 + 20 + 40 = 100,
// not 120.
void AddMargins(Rect& r, const BoundsMargins& m, float width, float height) {
  r.x += m.x * width;
  r.y += m.y * height;
  r.width += m.width * width;
  r.height += m.height * height;
}

}  // namespace

DialSlider* DialSlider::Create() { return new DialSlider(); }

// The copy has neither a parent nor the original's subscribers; the caller attaches it or destroys
// it.
Control* DialSlider::Clone() {
  DialSlider* clone = Create();
  clone->focusable_ = focusable_;
  clone->focusedTrackColour_ = focusedTrackColour_;
  clone->trackColour_ = trackColour_;
  clone->focusedKnobColour_ = focusedKnobColour_;
  clone->knobColour_ = knobColour_;
  clone->trackImage_ = trackImage_;
  clone->focusedTrackImage_ = focusedTrackImage_;
  clone->knobImage_ = knobImage_;
  clone->focusedKnobImage_ = focusedKnobImage_;
  clone->knobOffset_ = knobOffset_;
  clone->knobSize_ = knobSize_;
  clone->value_ = value_;
  clone->minimum_ = minimum_;
  clone->maximum_ = maximum_;
  clone->step_ = step_;
  return clone;
}

void DialSlider::SetRange(float minimum, float maximum, float step, float value) {
  minimum_ = minimum;
  maximum_ = maximum;
  step_ = step;
  value_ = value;
}

// The hover bounds include the click margins as well, both measured from the same unchanged
// rectangle.
void DialSlider::GetBounds(Rect& out, bool forClick) const {
  const Rect& r = GetRect();
  out = r;
  AddMargins(out, clickMargins_, r.width, r.height);
  if (!forClick) AddMargins(out, hoverMargins_, r.width, r.height);
}

// NaN fails both comparisons and comes back unchanged, which is why the callers test the result
// with isfinite before they store it.
float DialSlider::Clamp(float v) const {
  if (v < minimum_) v = minimum_;
  if (v > maximum_) v = maximum_;
  return v;
}

void DialSlider::OnActivate() { activated_.Raise(ControlEventArgs{this}); }

void DialSlider::OnValueChanged() { valueChanged_.Raise(ControlEventArgs{this}); }

// Nothing changes for a track without width, a step that is not above 0 or a
// position that is not a number: there is no value to compute from them.
void DialSlider::SetValueFromPointer(float x) {
  Rect b;
  GetBounds(b, true);
  // The negated comparison also turns away a NaN step, which a plain step_ <= 0 would let through.
  if (!(b.width != 0.0f) || !(step_ > 0.0f) || !std::isfinite(x) || !std::isfinite(b.width)) return;
  float t = (x - b.x) / b.width;
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // Adding a half before truncating rounds to the nearest step. With a range of 0 to 100, a step
  // of 10 and t = 0.35 this gives trunc(3.5 + 0.5) = 4 steps, so 40.
  const float steps = std::trunc((maximum_ - minimum_) * t / step_ + 0.5f);
  // Rounding can overshoot when the range is not a whole number of steps: 0 to 25 by 10 gives 3
  // steps at the right end, and 30 is clamped to 25.
  const float v = Clamp(steps * step_ + minimum_);
  if (!std::isfinite(v)) return;
  value_ = v;
  OnValueChanged();
}

// A click that the base class does not take leaves the value alone.
bool DialSlider::OnMouseClick(const MouseEventArgs& args) {
  const bool taken = Control::OnMouseClick(args);
  if (taken) SetValueFromPointer(args.x);
  return taken;
}

bool DialSlider::OnMouseMove(float x, float y) {
  bool taken = Control::OnMouseMove(x, y);
  const Context* context = GetContext();
  // Without this a press with the pointer already held would set the value twice, once for the
  // focusing move and once for the click.
  if (context && context->IsFocusingForPress()) return taken;  // the click sets the value
  if (!taken) {
    Rect b;
    GetBounds(b, true);
    // A drag continues past either end of the track, since only y is tested here;
    // SetValueFromPointer then limits x to the ends.
    if (!pointerHeld_ || !IsVisibleInTree() || !(y >= b.y && y <= b.y + b.height)) return false;
    taken = true;
  }
  if (pointerHeld_) SetValueFromPointer(x);
  return taken;
}

void DialSlider::StepBy(float delta) {
  const float bound = delta < 0.0f ? minimum_ : maximum_;
  // Resting on the bound raises no event. From 95 with a step of 10 and a maximum of 100, one
  // press gives 100 and an event, the next gives nothing.
  if (value_ == bound) return;
  const float v = Clamp(value_ + delta);
  if (!std::isfinite(v)) return;
  value_ = v;
  OnValueChanged();
}

void DialSlider::OnPadInput(PadEventArgs& args) {
  if (IsPadBitSet(args.buttons, kPadActivate)) OnActivate();
  const PadDirections d = ReadPadDirections(args.buttons, GetNavigationInputMask());
  // Only input without left or right reaches the base class, which may navigate with it.
  if (!d.left && !d.right) {
    Control::OnPadInput(args);
    return;
  }
  // Update does the moving in this mode; stepping here too would add a whole step to each press.
  if (heldRepeat_) return;
  StepBy(d.left ? -step_ : step_);
}

void DialSlider::Update(float seconds, bool pointerHeld) {
  // Stored before the early returns, because dragging needs it without focus or held repeat too.
  pointerHeld_ = pointerHeld;
  if (!heldRepeat_ || !IsFocused()) return;
  Context* context = GetContext();
  InputSource* input = context ? context->GetInput() : nullptr;
  if (!input) return;
  const PadDirections d = ReadPadDirections(input->GetHeldButtons(), GetNavigationInputMask());
  // A step of 1 over a sixtieth of a second gives 0.25, so in this mode the value can rest between
  // whole steps.
  const float amount = step_ * seconds * kHeldStepsPerSecond;
  if (d.left)
    StepBy(-amount);
  else if (d.right)
    StepBy(amount);
}

void DialSlider::DrawPart(SpriteBuffer* buffer, const qon::ResourceHandle& image, float left, float top, float right,
                          float bottom, const qon::Colour& colour) const {
  // Without a ready image the part is still drawn, as a quad with an empty image handle.
  if (const Image* picture = GetReadyImage(image)) {
    picture->DrawInRect(buffer, left, top, right, bottom, 0.0f, colour);
  } else {
    buffer->AddSprite(left, top, right, bottom, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, colour.r, colour.g, colour.b, colour.a,
                      qon::ResourceHandle());
  }
}

// Later parts cover earlier ones: track, focused track, knob, focused knob. A part whose alpha is
// 0 after fading adds no sprite.
void DialSlider::OnDraw(SpriteBuffer* buffer) {
  if (!buffer) return;
  const Rect r = GetAbsoluteRect();
  const float opacity = GetEffectiveOpacity();
  auto faded = [opacity](qon::Colour c) {
    c.a *= opacity;
    return c;
  };
  const qon::Colour track = faded(trackColour_);
  const qon::Colour focusedTrack = faded(focusedTrackColour_);
  const qon::Colour knob = faded(knobColour_);
  const qon::Colour focusedKnob = faded(focusedKnobColour_);
  if (track.a > 0.0f)
    DrawPart(buffer, trackImage_, r.x - 0.5f, r.y - 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f, track);
  if (IsFocused() && focusedTrack.a > 0.0f) {
    if (GetReadyImage(focusedTrackImage_))
      DrawPart(buffer, focusedTrackImage_, r.x, r.y, r.x + r.width, r.y + r.height, focusedTrack);
    else
      DrawPart(buffer, focusedTrackImage_, r.x - 0.5f, r.y - 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f,
               focusedTrack);
  }
  // An empty range would divide by zero; 0 puts the knob at the left end.
  const float t = maximum_ != minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0.0f;
  const float kx = r.x + t * r.width - knobSize_.x / 2.0f + knobOffset_.x;
  const float ky = r.y + (r.height - knobSize_.y) / 2.0f;
  if (knob.a > 0.0f)
    DrawPart(buffer, knobImage_, kx - 0.5f, ky - 0.5f, kx + knobSize_.x - 0.5f, ky + knobSize_.y - 0.5f, knob);
  if (IsFocused() && focusedKnob.a > 0.0f)
    DrawPart(buffer, focusedKnobImage_, kx - 0.5f, ky - 0.5f, kx + knobSize_.x - 0.5f, ky + knobSize_.y - 0.5f,
             focusedKnob);
}

}  // namespace TwoDee::UI
