/*
 * Builds counters and flags on one class: a count under a mutex, with waits that block until it is
 * above zero. A successful wait takes one unit from a counter but leaves a flag as it is. The free
 * functions handle null and forward; Wait also holds a reference while it blocks, so the last of
 * the owner and the waiters to let go frees the object.
 */
#include "platform/wait_object.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>

namespace platform {

class WaitObject {
 public:
  enum class Kind { kCounter, kFlag };

  WaitObject(Kind kind, int32_t count, int32_t maximum) : kind_(kind), count_(count), maximum_(maximum) {}

  // From the C heap, never through the routed new: see the header.
  static WaitObject* Make(Kind kind, int32_t count, int32_t maximum) {
    void* memory = std::malloc(sizeof(WaitObject));
    return memory != nullptr ? new (memory) WaitObject(kind, count, maximum) : nullptr;
  }

  void Pin() { references_.fetch_add(1, std::memory_order_relaxed); }
  void Unpin() {
    // The release half orders each holder's last use before the drop, and the acquire half lets
    // the final holder see them all before destroying. Placement new on malloc memory needs the
    // explicit destructor and free.
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~WaitObject();
      std::free(this);
    }
  }

  bool Add(int32_t units) {
    if (kind_ != Kind::kCounter || units <= 0) {
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Subtracting avoids the overflow that count_ + units could cause. With maximum 10 and count
      // 8, 3 units exceed the remaining 2 and are refused whole.
      if (units > maximum_ - count_) {
        return false;
      }
      count_ += units;
    }
    if (units == 1) {
      changed_.notify_one();
    } else {
      // Several units may satisfy several waiters; those that find the count back at zero go on
      // waiting.
      changed_.notify_all();
    }
    return true;
  }

  bool SetFlag(bool signalled) {
    if (kind_ == Kind::kCounter) {
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      count_ = signalled ? 1 : 0;
    }
    if (signalled) {
      changed_.notify_all();
    }
    return true;
  }

  WaitResult Wait(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto ready = [this] { return count_ > 0; };
    if (milliseconds == kWaitInfinite) {
      // The deadline is computed once, so spurious wake-ups do not extend it. A limit of 0 polls:
      // it succeeds only if the count is already positive.
      changed_.wait(lock, ready);
    } else if (!changed_.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds),
                                    ready)) {
      return WaitResult::kTimedOut;
    }
    if (kind_ == Kind::kCounter) {
      // Still under the lock that saw the count positive, so two waiters cannot take the same
      // unit.
      --count_;
    }
    return WaitResult::kSignalled;
  }

  int32_t Peek() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  // Private, so that the object can end only through Unpin.
  ~WaitObject() = default;

  const Kind kind_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int32_t count_;
  const int32_t maximum_;
  std::atomic<int32_t> references_{1};  // the owner's
};

namespace wait_object {

WaitObject* CreateCounter(int32_t initial, int32_t maximum) {
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    return nullptr;
  }
  return WaitObject::Make(WaitObject::Kind::kCounter, initial, maximum);
}

WaitObject* CreateFlag(bool signalled) { return WaitObject::Make(WaitObject::Kind::kFlag, signalled ? 1 : 0, 1); }

bool Add(WaitObject* object, int32_t units) { return object != nullptr && object->Add(units); }

bool Set(WaitObject* object) { return object != nullptr && object->SetFlag(true); }

bool Reset(WaitObject* object) { return object != nullptr && object->SetFlag(false); }

WaitResult Wait(WaitObject* object, uint32_t milliseconds) {
  if (object == nullptr) {
    return WaitResult::kFailed;
  }
  // The object must be alive on entry. The pin raises 1 reference to 2, a Close during the wait
  // leaves 1, and the Unpin below then frees it.
  object->Pin();
  const WaitResult result = object->Wait(milliseconds);
  object->Unpin();
  return result;
}

int32_t Peek(const WaitObject* object) { return object == nullptr ? 0 : object->Peek(); }

void Close(WaitObject* object) {
  if (object != nullptr) {
    // Closing wakes nobody by itself; a waiter without a time limit stays blocked until a unit or
    // the flag arrives.
    object->Unpin();
  }
}

}  // namespace wait_object
}  // namespace platform
