/*
 * Implements the state shared by waitable objects: a system object, an id and a locked list of
 * listeners. Open must come before waiting, and Close ends the use of the object. A notification
 * walks the list and wakes the listeners that nothing has signalled yet.
 */
#include "runtime/waitable_base.h"

#include <cmath>

#include "runtime/atomics.h"
#include "runtime/wait_listener.h"

namespace qon::impl {
namespace {

volatile uint32_t g_nextWaitableId = 0;

}  // namespace

uint32_t WaitableBase::ToMilliseconds(double seconds) {
  // Tested first, since the clamp below would turn it into a finite wait.
  if (seconds == kWaitForever) {
    return platform::kWaitInfinite;
  }
  if (!(seconds > 0.0)) {  // negative or NaN
    return 0;
  }
  const double milliseconds = std::trunc(seconds * 1000.0);
  // One below the value reserved for no limit. Clamping comes before the cast because converting
  // an out-of-range double is undefined.
  constexpr double kLargestFinite = static_cast<double>(platform::kWaitInfinite - 1);
  return milliseconds >= kLargestFinite ? platform::kWaitInfinite - 1 : static_cast<uint32_t>(milliseconds);
}

void WaitableBase::Open(platform::WaitObject* object) {
  {
    ScopedLock lock(listenerLock_);
    listeners_ = nullptr;
  }
  id_ = AtomicIncrement(&g_nextWaitableId);
  object_ = object;
  initialized_ = true;
}

void WaitableBase::Close() {
  platform::wait_object::Close(object_);
  object_ = nullptr;
  {
    ScopedLock lock(listenerLock_);
    listeners_ = nullptr;
  }
  initialized_ = false;
}

void WaitableBase::AddListener(WaitListener* listener) {
  ScopedLock lock(listenerLock_);
  listener->previous = nullptr;
  listener->next = listeners_;
  if (listeners_ != nullptr) {
    listeners_->previous = listener;
  }
  listeners_ = listener;
}

void WaitableBase::RemoveListener(WaitListener* listener) {
  ScopedLock lock(listenerLock_);
  // A listener that is not linked has null links and is not the head, so removing it twice changes
  // nothing.
  if (listener->previous != nullptr) {
    listener->previous->next = listener->next;
  } else if (listeners_ == listener) {
    listeners_ = listener->next;
  }
  if (listener->next != nullptr) {
    listener->next->previous = listener->previous;
  }
  listener->previous = nullptr;
  listener->next = nullptr;
}

void WaitableBase::NotifyListeners(uint32_t kind) {
  // Held for the whole walk, so a listener cannot be unlinked halfway through its notification.
  ScopedLock lock(listenerLock_);
  for (WaitListener* listener = listeners_; listener != nullptr; listener = listener->next) {
    // Only the caller that moves the flag from 0 to 1 sets the kind and releases the semaphore, in
    // that order, so a woken waiter finds the kind in place.
    if (AtomicCompareExchange(&listener->signalled, 0u, 1u) == 0u) {
      listener->kind = kind;
      listener->semaphore.Release();
    }
  }
}

int32_t WaitableBase::WaitObject(double seconds) {
  // The platform's result is passed on by number, so its codes must match the kWait constants.
  return static_cast<int32_t>(platform::wait_object::Wait(object_, ToMilliseconds(seconds)));
}

}  // namespace qon::impl
