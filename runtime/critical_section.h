#pragma once
// Recursive lock and its scoped guard: the program's only blocking locks
// besides the waitables. The owning thread may enter again.

#include <mutex>

namespace qon {

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  bool TryEnter() { return mutex_.try_lock(); }  // false when another thread holds it; never blocks
  void Leave() { mutex_.unlock(); }

 private:
  std::recursive_mutex mutex_;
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
