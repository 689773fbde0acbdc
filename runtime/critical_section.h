#pragma once
// Recursive lock and its scoped guard: the program's only blocking locks
// besides the waitables. The owning thread may enter again.
//
// The uncontended path stays in user space: one compare-and-swap to enter and
// one exchange to leave, and while the process has a single thread (the C
// library keeps that flag; it turns false before a second thread starts) not
// even those. A thread that finds the lock taken spins briefly, then
// sleeps on the lock word until the holder's leave wakes it.

#include <sys/single_threaded.h>

#include <atomic>
#include <cstdint>

namespace qon {

namespace lock_detail {
// Its address tells the threads apart (never read or written).
extern constinit thread_local char t_threadTag;
inline uintptr_t CurrentThreadTag() { return reinterpret_cast<uintptr_t>(&t_threadTag); }
}  // namespace lock_detail

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() {
    const uintptr_t self = lock_detail::CurrentThreadTag();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++reentries_;
      return;
    }
    if (!TryTake()) WaitAndTake();
    owner_.store(self, std::memory_order_relaxed);
  }
  bool TryEnter() {  // false when another thread holds it; never blocks
    const uintptr_t self = lock_detail::CurrentThreadTag();
    if (owner_.load(std::memory_order_relaxed) == self) {
      ++reentries_;
      return true;
    }
    if (!TryTake()) return false;
    owner_.store(self, std::memory_order_relaxed);
    return true;
  }
  void Leave() {  // only by the owner, once per Enter
    if (reentries_ != 0) {
      --reentries_;
      return;
    }
    owner_.store(0, std::memory_order_relaxed);
    if (__builtin_expect(__libc_single_threaded, 1)) {  // nobody to wake
      state_.store(kFree, std::memory_order_release);
      return;
    }
    if (state_.exchange(kFree, std::memory_order_release) == kLockedWithSleepers) WakeOne();
  }

 private:
  static constexpr uint32_t kFree = 0;
  static constexpr uint32_t kLocked = 1;
  static constexpr uint32_t kLockedWithSleepers = 2;  // a leave must wake a sleeper

  bool TryTake() {
    if (__builtin_expect(__libc_single_threaded, 1)) {
      if (state_.load(std::memory_order_relaxed) != kFree) return false;
      state_.store(kLocked, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_acquire);
      return true;
    }
    uint32_t expected = kFree;
    return state_.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void WaitAndTake();  // blocks until this thread holds the lock word
  void WakeOne();

  std::atomic<uint32_t> state_{kFree};
  uint32_t reentries_ = 0;           // the owner's entries beyond the first; touched only by the owner
  std::atomic<uintptr_t> owner_{0};  // thread tag of the holder, 0 when free
};

class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : section_(&section) { section_->Enter(); }
  explicit ScopedLock(CriticalSection* section) : section_(section) { section_->Enter(); }
  ~ScopedLock() { section_->Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection* section_;
};

}  // namespace qon
