#pragma once
// A periodic timer on a thread of its own: the callback runs every period,
// measured to absolute deadlines so that a late wake-up does not shift the
// ones after it. Stop wakes the thread, waits for a callback that is running
// and joins: no callback runs once Stop has returned.
//
// Trap: the callback runs beside the thread that started the timer; whatever
// it touches must be safe for that.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/thread.h"

namespace platform {

class PeriodicTimer {
 public:
  using Callback = void (*)(void* data);

  PeriodicTimer() = default;
  ~PeriodicTimer();  // stops
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;

  // First call at once, then every period. False when running already, when
  // the period is 0, the callback is null or no thread could be started.
  bool Start(uint32_t periodMilliseconds, Callback callback, void* data, const char* threadName);
  void Stop();  // idempotent; never from inside the callback
  bool IsRunning() const { return running_; }

 private:
  static void Run(void* timer);

  Thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Callback callback_ = nullptr;
  void* data_ = nullptr;
  uint64_t periodTicks_ = 0;
  char name_[16] = {};
  bool stopRequested_ = false;
  bool running_ = false;
};

}  // namespace platform
