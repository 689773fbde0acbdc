#pragma once
// Per-thread copies of a small value, each made from the slot's initial value on
// the thread's first use. The copies live in one fixed thread_local block per
// thread (kThreadLocalSlots slots of kThreadLocalSlotBytes bytes): nothing is
// allocated from any heap, so the memory manager itself can use them, and nothing
// is ever written outside the block. A slot whose ThreadLocal is destroyed is
// reused; a generation number tells a thread's stale copy from a fresh slot.
//
// Trap: values are copied bytewise and never destroyed, so T must be trivially
// copyable. Creating more than kThreadLocalSlots live ThreadLocal objects is a
// programming error and ends the program with a message.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qon {

constexpr uint32_t kThreadLocalSlots = 64;
constexpr size_t kThreadLocalSlotBytes = 64;

namespace thread_local_detail {

struct Block {
  uint32_t generation[kThreadLocalSlots];  // 0 = no copy on this thread
  alignas(16) unsigned char bytes[kThreadLocalSlots][kThreadLocalSlotBytes];
};

extern constinit thread_local Block t_block;

uint32_t AcquireSlot(uint32_t* generation);  // ends the program when every slot is taken
void ReleaseSlot(uint32_t slot);

}  // namespace thread_local_detail

template <typename T>
class ThreadLocal {
  static_assert(std::is_trivially_copyable_v<T>, "per-thread copies are made bytewise and never destroyed");
  static_assert(sizeof(T) <= kThreadLocalSlotBytes && alignof(T) <= 16, "a slot holds at most 64 bytes");

 public:
  explicit ThreadLocal(const T& initial = T()) : initial_(initial) {
    slot_ = thread_local_detail::AcquireSlot(&generation_);
  }
  ~ThreadLocal() { thread_local_detail::ReleaseSlot(slot_); }
  ThreadLocal(const ThreadLocal&) = delete;
  ThreadLocal& operator=(const ThreadLocal&) = delete;

  T* Get() const {  // this thread's copy, or null before its first GetOrCreate
    thread_local_detail::Block& block = thread_local_detail::t_block;
    return block.generation[slot_] == generation_ ? reinterpret_cast<T*>(block.bytes[slot_]) : nullptr;
  }
  T& GetOrCreate() {  // this thread's copy, made from the initial value on first use
    thread_local_detail::Block& block = thread_local_detail::t_block;
    if (block.generation[slot_] != generation_) {
      std::memcpy(block.bytes[slot_], &initial_, sizeof(T));
      block.generation[slot_] = generation_;
    }
    return *reinterpret_cast<T*>(block.bytes[slot_]);
  }
  void Set(const T& value) { GetOrCreate() = value; }
  const T& GetInitialValue() const { return initial_; }

 private:
  T initial_;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace qon
