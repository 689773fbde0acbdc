/*
 * Implements a manual-reset event on a platform flag object: a successful Set also notifies
 * listeners, waiting goes to the base class, and Create starts by tearing down through Destroy.
 */
#include "runtime/event.h"

#include "platform/thread.h"
#include "runtime/wait_listener.h"

namespace qon {

Event::~Event() { Destroy(); }

void Event::Destroy() {
  if (IsInitialized() && GetObject() != nullptr) {
    // Releases blocked waiters, then yields once so they can run before the close.
    Set();
    platform::YieldThread();
    Close();
  }
}

bool Event::Create() {
  Destroy();
  Open(platform::wait_object::CreateFlag(false));
  return true;
}

bool Event::Set() {
  if (!platform::wait_object::Set(GetObject())) {
    return false;
  }
  NotifyListeners(impl::WaitListener::kSet);
  return true;
}

bool Event::Reset() { return platform::wait_object::Reset(GetObject()); }

bool Event::IsSet() const { return platform::wait_object::Peek(GetObject()) != 0; }

int32_t Event::Wait(double seconds) { return WaitObject(seconds); }

}  // namespace qon
