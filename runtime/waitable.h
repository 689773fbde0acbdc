#pragma once
// The waiting interface shared by semaphores and events. A wait takes a time-out
// in seconds and reports one of the three results below.

#include <cfloat>
#include <cstdint>

namespace qon {

constexpr int32_t kWaitFailed = 0;     // no object, or the wait could not be made
constexpr int32_t kWaitTimedOut = 1;
constexpr int32_t kWaitSignalled = 2;
constexpr double kWaitForever = DBL_MAX;  // the only time-out that means "no limit"

class IWaitable {
 public:
  virtual int32_t Wait(double seconds) = 0;  // negative waits 0 ms; fractions of a millisecond are cut off
  virtual int32_t Wait() = 0;                // Wait(kWaitForever)
  virtual ~IWaitable() = default;
};

namespace impl {

struct WaitListener;

class IWaitableInternal : public IWaitable {
 public:
  virtual void AddListener(WaitListener* listener) = 0;
  virtual void RemoveListener(WaitListener* listener) = 0;
  virtual uint32_t GetId() const = 0;  // process-wide serial number, new on every Create
};

}  // namespace impl
}  // namespace qon
