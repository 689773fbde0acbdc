/*
 * Steps, applies, resets and renders integer tweaks. Stepping moves only the pending value, and
 * Apply copies it to the value readers get. Increment, Decrement, Apply and Reset change the
 * fields first and then raise the event, so a listener already sees the new state.
 */
#include "runtime/tweak.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qon {

int32_t Tweak::Raise(int32_t changeKind) {
  changed_.Raise(ChangeParam{name_.CStr(), changeKind});
  return changeKind;
}

TweakInt::TweakInt(const char* name, int32_t min, int32_t max, int32_t defaultValue, int32_t step)
    : Tweak(kInt, name), min_(min), max_(max), value_(defaultValue), pending_(defaultValue), step_(step),
      default_(defaultValue) {}

int32_t TweakInt::Increment() {
  // Stepped in 64 bits so that a bound near the int32 limits cannot wrap.
  pending_ = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(pending_) + step_, max_));
  return Raise(kStepped);
}

int32_t TweakInt::Decrement() {
  // With min 0 and step 100, a pending 50 would become -50 and is held at 0.
  pending_ = static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(pending_) - step_, min_));
  return Raise(kStepped);
}

int32_t TweakInt::Apply() {
  value_ = pending_;
  return Raise(kApplied);
}

int32_t TweakInt::Reset() {
  value_ = pending_ = default_;
  return Raise(kReset);
}

const char* TweakInt::Serialize() {
  char line[300];
  std::snprintf(line, sizeof(line), "%s,%i", name_.CStr(), value_);
  text_ = line;
  return text_.CStr();
}

const char* TweakInt::GetDisplayText() {
  const char* dot = std::strrchr(name_.CStr(), '.');
  const char* shortName = dot != nullptr ? dot + 1 : name_.CStr();
  char line[300];
  std::snprintf(line, sizeof(line), "%s: %i", shortName, pending_);
  text_ = line;
  return text_.CStr();
}

// Raises no change event, unlike stepping or applying. Text that does not start with a number
// gives 0.
int32_t TweakInt::SetFromString(const char* text) {
  value_ = pending_ = std::atoi(text);
  return value_;
}

}  // namespace qon
