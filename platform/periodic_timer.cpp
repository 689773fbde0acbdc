#include "platform/periodic_timer.h"

#include <chrono>

#include "platform/clock.h"

namespace platform {

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(uint32_t periodMicroseconds, Callback callback, void* data) {
  if (periodMicroseconds == 0 || callback == nullptr || OnTimerThread()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_) return false;
  }
  thread_.Reset();  // joins a thread that was asked to stop from inside its callback
  timerThreadId_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = callback;
    data_ = data;
    periodNs_ = static_cast<uint64_t>(periodMicroseconds) * 1000u;
    stopRequested_ = false;
    running_ = true;
  }
  if (!thread_.Start(&PeriodicTimer::Run, this)) {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    return false;
  }
  return true;
}

void PeriodicTimer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
    running_ = false;
  }
  wake_.notify_all();
  if (OnTimerThread()) return;
  thread_.Reset();
  timerThreadId_ = 0;
}

bool PeriodicTimer::IsRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

bool PeriodicTimer::OnTimerThread() const {
  const uint32_t id = timerThreadId_.load();
  return id != 0 && id == GetCurrentThreadId();
}

void PeriodicTimer::Run(void* opaque) {
  PeriodicTimer& timer = *static_cast<PeriodicTimer*>(opaque);
  timer.timerThreadId_ = GetCurrentThreadId();
  SetCurrentThreadName("PeriodicTimer");
  uint64_t deadline = ReadMonotonicTicks();
  std::unique_lock<std::mutex> lock(timer.mutex_);
  while (!timer.stopRequested_) {
    const Callback callback = timer.callback_;
    void* const data = timer.data_;
    lock.unlock();
    callback(data);
    lock.lock();
    deadline += timer.periodNs_;
    const uint64_t now = ReadMonotonicTicks();
    if (now > deadline + timer.periodNs_) deadline = now;  // far behind: skip what was missed
    while (!timer.stopRequested_) {
      const uint64_t current = ReadMonotonicTicks();
      if (current >= deadline) break;
      timer.wake_.wait_for(lock, std::chrono::nanoseconds(deadline - current));
    }
  }
}

}  // namespace platform
