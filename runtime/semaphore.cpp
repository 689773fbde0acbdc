/*
 * Wraps a platform counter object: Create opens it, Wait takes units, Release adds one and then
 * tells the listeners, and the destructor closes it.
 */
#include "runtime/semaphore.h"

#include <algorithm>

#include "runtime/wait_listener.h"

namespace qon {

Semaphore::~Semaphore() { Destroy(); }

void Semaphore::Destroy() {
  if (IsInitialized()) {
    Close();
  }
}

bool Semaphore::Create(int32_t initial, int32_t maximum) {
  Destroy();
  maximum = std::min(maximum, kLargestMaximum);
  // Cut after the maximum, so that it meets the final limit: Create(40000, 100000) asks for 32,767
  // of 32,767.
  initial = std::min(initial, maximum);
  platform::WaitObject* object = platform::wait_object::CreateCounter(initial, maximum);
  if (object == nullptr) {
    return false;
  }
  Open(object);
  return true;
}

bool Semaphore::Release() {
  if (!platform::wait_object::Add(GetObject(), 1)) {
    return false;
  }
  NotifyListeners(impl::WaitListener::kReleased);
  return true;
}

int32_t Semaphore::Wait(double seconds) { return WaitObject(seconds); }

int32_t Semaphore::GetCount() const { return platform::wait_object::Peek(GetObject()); }

}  // namespace qon
