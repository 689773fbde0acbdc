#pragma once
// A fixed ring of entries guarded by its own lock. Empty when the read index
// equals the write index, so a ring of N entries holds at most N - 1 pending
// entries. A post into a full ring is refused and counted: it never overwrites
// pending entries and never makes the ring look empty.

#include <cstdint>

#include "runtime/critical_section.h"

namespace vrask {

template <typename Entry, int Capacity>
class BoundedRing {
 public:
  static constexpr int kCapacity = Capacity;

  bool Push(const Entry& entry) {  // false (and counted) when Capacity - 1 entries are pending
    qon::ScopedLock lock(lock_);
    const int next = (write_ + 1) % Capacity;
    if (next == read_) {
      ++refused_;
      return false;
    }
    entries_[write_] = entry;
    write_ = next;
    return true;
  }
  bool Pop(Entry* entry) {  // false when empty
    qon::ScopedLock lock(lock_);
    if (read_ == write_) return false;
    *entry = entries_[read_];
    read_ = (read_ + 1) % Capacity;
    return true;
  }
  bool Peek(Entry* entry) {  // the oldest entry without taking it; false when empty
    qon::ScopedLock lock(lock_);
    if (read_ == write_) return false;
    *entry = entries_[read_];
    return true;
  }
  void Clear() {
    qon::ScopedLock lock(lock_);
    read_ = write_ = 0;
  }
  int Pending() {
    qon::ScopedLock lock(lock_);
    return (write_ - read_ + Capacity) % Capacity;
  }
  uint32_t Refused() {  // posts refused because the ring was full, since creation
    qon::ScopedLock lock(lock_);
    return refused_;
  }

 private:
  qon::CriticalSection lock_;
  Entry entries_[Capacity] = {};
  int read_ = 0;
  int write_ = 0;
  uint32_t refused_ = 0;
};

}  // namespace vrask
