#pragma once
// Manual-reset event: once set it stays signalled, letting every waiter
// through, until Reset.

#include <cstdint>

#include "runtime/waitable_base.h"

namespace qon {

class Event : public impl::WaitableBase {
 public:
  Event() = default;
  ~Event() override;  // sets the event first, so no waiter stays blocked on a dead object
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  bool Create();  // starts unsignalled; a repeated Create tears the previous object down first
  bool Set();     // listeners are notified on success
  bool Reset();
  bool IsSet() const;
  int32_t Wait(double seconds) override;
  int32_t Wait() override { return Wait(kWaitForever); }

 private:
  void Destroy();
};

}  // namespace qon
