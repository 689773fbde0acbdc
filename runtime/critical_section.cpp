#include "runtime/critical_section.h"

#include "runtime/spin_wait.h"

namespace qon {

namespace lock_detail {
constinit thread_local char t_threadTag = 0;
}  // namespace lock_detail

using lock_detail::CpuRelax;
using lock_detail::kSpinPolls;

void CriticalSection::WaitAndTake() {
  for (int i = 0; i < kSpinPolls; ++i) {
    CpuRelax();
    if (state_.load(std::memory_order_relaxed) == kFree && TryTake()) return;
  }
  // Mark the word before sleeping so that the holder's leave wakes someone. Whoever
  // takes it this way keeps the mark: another sleeper may still be waiting.
  while (state_.exchange(kLockedWithSleepers, std::memory_order_acquire) != kFree) {
    state_.wait(kLockedWithSleepers, std::memory_order_relaxed);
  }
}

void CriticalSection::WakeOne() { state_.notify_one(); }

}  // namespace qon
