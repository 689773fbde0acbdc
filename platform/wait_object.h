#pragma once
// The kernel-object core under platform::Semaphore and platform::Event: a
// counted state word guarded by a mutex and a condition variable. The object is
// reference counted so that a thread blocked in a wait keeps it alive when its
// owner closes it (closing an event first sets it, so such waiters wake up).
// Like the system's own objects, it lives outside the program's heaps: a thread
// record's semaphore is closed at exit, after the heaps it was made in are gone.

#include <cstdint>

namespace platform {

enum class WaitResult : int32_t {
  kFailed = 0,     // no object, or the wait could not be performed
  kTimedOut = 1,
  kSignalled = 2,
};

constexpr uint32_t kWaitInfinite = 0xFFFFFFFFu;  // milliseconds value meaning "no time limit"

class WaitObject;

namespace wait_object {

// A counting object: each successful wait takes one unit; `maximum` caps the count.
// Null when maximum <= 0, initial < 0 or initial > maximum.
WaitObject* CreateCounter(int32_t initial, int32_t maximum);
// A manual-reset flag: once set it lets every waiter through until Reset.
WaitObject* CreateFlag(bool signalled);

bool Add(WaitObject* object, int32_t units);  // counter: false (and no change) when the maximum would be passed
bool Set(WaitObject* object);                 // flag
bool Reset(WaitObject* object);               // flag
WaitResult Wait(WaitObject* object, uint32_t milliseconds);
int32_t Peek(const WaitObject* object);       // current count (counter) or 0/1 (flag); for diagnostics and tests
void Close(WaitObject* object);               // drops the owner's reference; waiters inside Wait hold their own

}  // namespace wait_object
}  // namespace platform
