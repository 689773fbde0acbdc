#pragma once
// A listener is how a waiter hears about several waitables at once: it is added
// to each, and the first release or set marks it and releases its own semaphore.

#include <cstdint>

#include "runtime/semaphore.h"

namespace qon::impl {

struct WaitListener {
  enum Kind : uint32_t { kReleased = 0, kSet = 1 };

  Semaphore semaphore;              // the listener's own; create it with Create(0, 1) before use
  WaitListener* previous = nullptr;
  WaitListener* next = nullptr;
  volatile uint32_t signalled = 0;  // 0 or 1, changed atomically
  uint32_t kind = kReleased;        // what woke it; valid once signalled
};

}  // namespace qon::impl
