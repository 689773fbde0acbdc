#pragma once
// Counting semaphore with a maximum. Each successful wait takes one unit.

#include <cstdint>

#include "runtime/waitable_base.h"

namespace qon {

class Semaphore : public impl::WaitableBase {
 public:
  static constexpr int32_t kLargestMaximum = 0x7FFF;

  Semaphore() = default;
  ~Semaphore() override;
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  bool Create(int32_t initial, int32_t maximum);  // maximum cut to kLargestMaximum, initial to the maximum; false (uninitialised) when either is below 0 or the maximum is 0
  bool Release();                                 // one unit; false, and nobody notified, when the count is at its maximum or there is no object
  int32_t Wait(double seconds) override;
  int32_t Wait() override { return Wait(kWaitForever); }
  int32_t GetCount() const;                       // current units (diagnostics and tests)

 private:
  void Destroy();
};

}  // namespace qon
