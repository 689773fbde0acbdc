#pragma once
// TwoDee::UI::Effects::Fade: tweens a colour over a duration and writes it to
// a button colour or to its owner's opacity. At the end it stops, destroys
// its owner's tree, loops or bounces, as its end mode says.

#include <cstdint>

#include "runtime/colour.h"
#include "twodee/ui/component.h"

namespace TwoDee::UI {
class Button;
}

namespace TwoDee::UI::Effects {

enum FadeEndMode : int32_t {
  kFadeStop = 0,         // apply the end value, finish
  kFadeDestroyOwner = 1, // destroy the owner's tree (the fade goes with it)
  kFadeLoop = 2,         // start over from the start value
  kFadePingPong = 3,     // swap start and end, start over, for ever
  kFadeThereAndBack = 4, // like 3 once, then like 0
};

enum FadeTarget : int32_t {
  kFadeTextColour = 0,
  kFadeFocusedTextColour = 1,
  kFadeImageColour = 2,
  kFadeOpacity = 3,  // the owner's opacity takes the colour's alpha
};

enum FadeEasing : int32_t {
  kFadeLinear = 0,
  kFadeSmoothstep = 1,
};

class Fade final : public Component {
 public:
  // A fade of the owner's opacity from one alpha to another, added to the
  // owner's context (it runs from the next component pass). Null when the
  // owner is not attached to a context.
  static Fade* Create(Control* owner, float fromAlpha, float toAlpha, float seconds, int32_t endMode, int32_t easing);

  void Update(const int32_t* frameMilliseconds) override;
  void Apply(float progress);

  void SetTargetButton(Button* button) { targetButton_ = button; }
  void SetTarget(int32_t target) { target_ = target; }
  void SetStartColour(const qon::Colour& colour) { startColour_ = colour; }
  void SetEndColour(const qon::Colour& colour) { endColour_ = colour; }
  void SetPaused(bool paused) { paused_ = paused; }
  uint32_t GetRemaining() const { return remaining_; }
  uint32_t GetDuration() const { return duration_; }
  bool HasBounced() const { return bounced_; }

 private:
  Fade(Control* owner, uint32_t duration, float fromAlpha, float toAlpha, int32_t endMode, int32_t easing);
  void End();

  Button* targetButton_ = nullptr;
  qon::Colour startColour_;
  qon::Colour endColour_;
  uint32_t remaining_;
  uint32_t duration_;
  bool bounced_ = false;
  bool paused_ = false;
  int32_t endMode_;
  int32_t target_ = kFadeOpacity;
  int32_t easing_;
};

}  // namespace TwoDee::UI::Effects
