/*
 * Calls a function at a fixed period from a dedicated thread. Start stores the settings before
 * launching that thread, so Run can read them without the mutex, which guards only stopRequested_.
 * Run then alternates between the callback and a wait on wake_, and Stop ends either by raising
 * the flag, notifying and joining.
 */
#include "platform/periodic_timer.h"

#include <chrono>
#include <cstring>

#include "platform/clock.h"

namespace platform {

PeriodicTimer::~PeriodicTimer() { Stop(); }

bool PeriodicTimer::Start(uint32_t periodMilliseconds, Callback callback, void* data, const char* threadName) {
  if (running_ || periodMilliseconds == 0 || callback == nullptr) return false;
  callback_ = callback;
  data_ = data;
  periodTicks_ = static_cast<uint64_t>(periodMilliseconds) * (kMonotonicTicksPerSecond / 1000);
  std::memset(name_, 0, sizeof(name_));
  if (threadName != nullptr) std::strncpy(name_, threadName, sizeof(name_) - 1);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Left over from an earlier Stop, a true flag would end the new thread before its first call.
    stopRequested_ = false;
  }
  thread_.Reset();
  if (!thread_.Start(&PeriodicTimer::Run, this)) return false;
  running_ = true;
  return true;
}

void PeriodicTimer::Stop() {
  if (!running_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopRequested_ = true;
  }
  wake_.notify_all();
  thread_.Join();
  thread_.Reset();
  running_ = false;
}

void PeriodicTimer::Run(void* opaque) {
  PeriodicTimer& timer = *static_cast<PeriodicTimer*>(opaque);
  if (timer.name_[0] != 0) SetCurrentThreadName(timer.name_);
  uint64_t deadline = ReadMonotonicTicks();
  std::unique_lock<std::mutex> lock(timer.mutex_);
  while (!timer.stopRequested_) {
    // Unlocked, so that Stop can raise the flag while a callback is still running.
    lock.unlock();
    timer.callback_(timer.data_);
    lock.lock();
    // With period 10 and deadline 100, a callback ending at 115 makes 110 the deadline, so the
    // next call follows at once and the one after is due at 120. Ending at 125 exceeds 110 + 10,
    // so the schedule restarts from 125.
    deadline += timer.periodTicks_;
    const uint64_t now = ReadMonotonicTicks();
    // A thread that fell more than a period behind skips the missed calls
    // instead of running them back to back.
    if (now > deadline + timer.periodTicks_) deadline = now;
    while (!timer.stopRequested_) {
      const uint64_t current = ReadMonotonicTicks();
      if (current >= deadline) break;
      timer.wake_.wait_for(lock, std::chrono::nanoseconds(deadline - current));
    }
  }
}

}  // namespace platform
