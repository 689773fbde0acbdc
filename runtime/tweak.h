#pragma once
// Tweaks: named, bounded settings that code registers once and reads by name
// (see qon::TweakRegistry). A tweak keeps an applied value that readers get, a
// pending value that is stepped up and down within its bounds until it is
// applied, and a default. Its change event tells one listener when the value
// was stepped, applied or reset.

#include <cstdint>

#include "runtime/event_chain.h"
#include "runtime/string.h"

namespace qon {

class Tweak {
 public:
  enum Kind : int32_t { kInt = 1 };
  enum ChangeKind : int32_t { kStepped = 0, kApplied = 1, kReset = 2, kChanged = 3 };

  struct ChangeParam {
    const char* name;
    int32_t kind;  // a ChangeKind
  };
  using ChangeEvent = TwoDee::UI::Event<const ChangeParam&>;

  virtual ~Tweak() = default;  // the event deletes its handler
  Tweak(const Tweak&) = delete;
  Tweak& operator=(const Tweak&) = delete;

  // Each change raises the change event and returns the kind it raised.
  virtual int32_t Increment() = 0;  // pending += step, at most max
  virtual int32_t Decrement() = 0;  // pending -= step, at least min
  virtual int32_t Apply() = 0;      // value = pending
  virtual int32_t Reset() = 0;      // value = pending = default
  virtual int32_t NotifyChanged() { return Raise(kChanged); }
  virtual const char* Serialize() = 0;       // "<name>,<applied value>"
  virtual const char* GetDisplayText() = 0;  // "<name after its last '.'>: <pending value>"
  virtual int32_t SetFromString(const char* text) = 0;  // value = pending = the number in text

  int32_t GetKind() const { return kind_; }
  const String& GetName() const { return name_; }
  ChangeEvent& GetChangeEvent() { return changed_; }

 protected:
  Tweak(int32_t kind, const char* name) : kind_(kind), name_(name) {}
  int32_t Raise(int32_t changeKind);

  int32_t kind_;
  String name_;
  String text_;  // scratch for the rendered lines; the returned text lives until the next one
  ChangeEvent changed_;
};

class TweakInt final : public Tweak {
 public:
  TweakInt(const char* name, int32_t min, int32_t max, int32_t defaultValue, int32_t step);

  int32_t Increment() override;
  int32_t Decrement() override;
  int32_t Apply() override;
  int32_t Reset() override;
  const char* Serialize() override;
  const char* GetDisplayText() override;
  int32_t SetFromString(const char* text) override;

  int32_t GetValue() const { return value_; }  // the applied value
  int32_t GetPending() const { return pending_; }

 private:
  int32_t min_;
  int32_t max_;
  int32_t value_;
  int32_t pending_;
  int32_t step_;
  int32_t default_;
};

}  // namespace qon
