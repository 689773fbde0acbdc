#pragma once
// A periodic timer on its own thread: the callback runs at once after Start and
// then at absolute deadlines every period (a late call does not push the later
// deadlines back; a call more than one period late skips the missed deadlines
// instead of running them in a burst). Stop ends the thread by joining it; the
// callback never runs after Stop has returned on another thread.
//
// Trap: Stop called from inside the callback (the timer's own thread) cannot
// wait for itself: it only asks the thread to end after this call and returns.
// The thread is joined later by Start, Stop or the destructor on another thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/thread.h"

namespace platform {

class PeriodicTimer {
 public:
  using Callback = void (*)(void* data);

  PeriodicTimer() = default;
  ~PeriodicTimer();  // stops; never destroy the timer from inside its own callback
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // False when already running, the period is 0, the callback is null or no
  // thread could be started.
  bool Start(uint32_t periodMicroseconds, Callback callback, void* data);
  void Stop();
  bool IsRunning() const;            // started and not asked to stop
  bool OnTimerThread() const;        // the caller is the timer's own thread

 private:
  static void Run(void* self);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Thread thread_;
  Callback callback_ = nullptr;
  void* data_ = nullptr;
  uint64_t periodNs_ = 0;
  bool stopRequested_ = false;
  bool running_ = false;
  std::atomic<uint32_t> timerThreadId_{0};  // set by the timer thread itself
};

}  // namespace platform
