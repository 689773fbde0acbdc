/*
 * Moves a button's colour or its owner's opacity from a start to an end over a number of
 * milliseconds. Create hands the fade to the owner's context; each Update then counts the
 * remaining time down and applies the colour for the progress so far, until the end mode decides
 * whether to stop, repeat, turn round or destroy the owner.
 */
#include "twodee/ui/fade.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/control.h"

namespace TwoDee::UI::Effects {
namespace {

// Longer frames count as this much, so a stall of 500 ms does not skip most of a short fade.
constexpr int32_t kLongestStepMilliseconds = 100;

// Seconds to whole milliseconds; what is not a duration (negative, NaN) is 0.
uint32_t ToMilliseconds(float seconds) {
  const double ms = static_cast<double>(seconds) * 1000.0;
  if (!(ms > 0.0)) return 0;
  // Converting a double beyond the range of uint32_t is undefined, so large and infinite durations
  // stop at the maximum.
  if (ms >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(ms);
}

}  // namespace

Fade::Fade(Control* owner, uint32_t duration, float fromAlpha, float toAlpha, int32_t endMode, int32_t easing)
    : Component(owner),
      startColour_(0.0f, 0.0f, 0.0f, fromAlpha),
      endColour_(0.0f, 0.0f, 0.0f, toAlpha),
      remaining_(duration),
      duration_(duration),
      endMode_(endMode),
      easing_(easing) {}

// Returns null without an owner or when the owner has no context. A duration of 0 goes to End on
// the first Update.
Fade* Fade::Create(Control* owner, float fromAlpha, float toAlpha, float seconds, int32_t endMode, int32_t easing) {
  Context* context = owner ? owner->GetContext() : nullptr;
  if (!context) return nullptr;
  Fade* fade = new Fade(owner, ToMilliseconds(seconds), fromAlpha, toAlpha, endMode, easing);
  context->AddComponent(fade);
  return fade;
}

void Fade::Update(const int32_t* frameMilliseconds) {
  if (paused_ || IsFinished()) return;
  const uint32_t step = static_cast<uint32_t>(std::clamp(*frameMilliseconds, 0, kLongestStepMilliseconds));
  if (remaining_ > step) {  // then duration_ > 0 too
    // Taken before the subtraction, so the first update shows the start value. With 250 ms and
    // frames of 100 ms the progress is 0, then 0.4, and the third update reaches End.
    const float progress = 1.0f - static_cast<float>(remaining_) / static_cast<float>(duration_);
    remaining_ -= step;
    Apply(progress);
    return;
  }
  End();
}

void Fade::End() {
  switch (endMode_) {
    case kFadeStop:
      Apply(1.0f);
      SetFinished(true);
      return;
    case kFadeDestroyOwner:
      // Return at once: the owner is torn down here.
      GetOwner()->DestroyTree();
      return;
    case kFadeLoop:
      remaining_ = duration_;
      Apply(1.0f);
      return;
    case kFadePingPong:
      remaining_ = duration_;
      Apply(1.0f);
      // Swapped only after the end value is applied, so the way back starts from the colour just
      // shown.
      std::swap(startColour_, endColour_);
      return;
    case kFadeThereAndBack:
      // Set on the first arrival, so the second one finishes the fade.
      if (bounced_) {
        Apply(1.0f);
        SetFinished(true);
        return;
      }
      remaining_ = duration_;
      Apply(1.0f);
      std::swap(startColour_, endColour_);
      bounced_ = true;
      return;
    default:
      Apply(1.0f);  // holds the end value every frame, never finishes
      return;
  }
}

void Fade::Apply(float progress) {
  // Any other easing keeps this opaque white, whatever the progress.
  qon::Colour colour(1.0f, 1.0f, 1.0f, 1.0f);
  if (easing_ == kFadeLinear) {
    colour = qon::Colour::Lerp(progress, startColour_, endColour_);
  } else if (easing_ == kFadeSmoothstep) {
    const float e = std::clamp(progress, 0.0f, 1.0f);
    // Slow at both ends: a progress of 0.25 becomes 0.1875 - 0.03125 = 0.15625.
    colour = qon::Colour::Lerp(3.0f * e * e - 2.0f * e * e * e, startColour_, endColour_);
  }
  switch (target_) {
    case kFadeTextColour:
      if (targetButton_) targetButton_->SetTextColor(colour);
      break;
    case kFadeFocusedTextColour:
      if (targetButton_) targetButton_->SetFocusedTextColor(colour);
      break;
    case kFadeImageColour:
      if (targetButton_) targetButton_->SetImageColor(colour);
      break;
    case kFadeOpacity:
      GetOwner()->SetOpacity(colour.a);
      break;
    default:
      break;
  }
}

}  // namespace TwoDee::UI::Effects
