#pragma once
// Intrusive counted pointers. A target keeps its reference count in its first
// word (qon::RefCounted); every qon::Ref that points at it holds one count.
//
// Trap: releasing the last reference does NOT destroy the target. Its owner (a
// thread manager, fiber manager, resource manager or I/O service) reclaims it in
// its own update once the count has dropped to 0.

#include <cstdint>

#include "runtime/atomics.h"

namespace qon {

class RefCounted {
 public:
  RefCounted() = default;
  // The count belongs to the object's identity: a copy starts uncounted, and
  // assignment keeps the destination's count.
  RefCounted(const RefCounted&) {}
  RefCounted& operator=(const RefCounted&) { return *this; }

  uint32_t GetReferenceCount() const { return AtomicLoad(&referenceCount_); }
  uint32_t AddReference() { return AtomicIncrement(&referenceCount_); }     // returns the new count
  uint32_t ReleaseReference() { return AtomicDecrement(&referenceCount_); } // returns the new count; never destroys
  void ResetReferenceCount() { AtomicExchange(&referenceCount_, 0u); }     // owners only, when (re)building a record

 protected:
  ~RefCounted() = default;

 private:
  volatile uint32_t referenceCount_ = 0;
};

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) : target_(target) { Acquire(target_); }  // NOLINT: implicit, as a counted pointer
  Ref(const Ref& other) : target_(other.target_) { Acquire(target_); }
  Ref(Ref&& other) noexcept : target_(other.target_) { other.target_ = nullptr; }
  ~Ref() { Release(target_); }

  Ref& operator=(const Ref& other) {
    Assign(other.target_);
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      T* old = target_;
      target_ = other.target_;
      other.target_ = nullptr;
      Release(old);
    }
    return *this;
  }
  Ref& operator=(T* target) {
    Assign(target);
    return *this;
  }

  void Assign(T* target) {  // counts the new target first, so assigning the same target is safe
    Acquire(target);
    T* old = target_;
    target_ = target;
    Release(old);
  }
  void Reset() {  // drops the reference and empties the handle
    T* old = target_;
    target_ = nullptr;
    Release(old);
  }

  bool IsValid() const { return target_ != nullptr; }
  T* Get() const { return target_; }
  T* operator->() const { return target_; }
  T& operator*() const { return *target_; }
  explicit operator bool() const { return target_ != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.target_ == b.target_; }

 private:
  static void Acquire(T* target) {
    if (target != nullptr) {
      static_cast<RefCounted*>(target)->AddReference();
    }
  }
  static void Release(T* target) {
    if (target != nullptr) {
      static_cast<RefCounted*>(target)->ReleaseReference();
    }
  }

  T* target_ = nullptr;
};

}  // namespace qon
