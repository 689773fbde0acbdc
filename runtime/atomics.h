#pragma once
// 32-bit interlocked operations, all full barriers. They work on plain words so
// that records laid out as the data model says (a count in the first word) can
// be shared between threads.

#include <cstdint>
#include <type_traits>

namespace qon {

template <typename Word>
concept AtomicWord = std::is_integral_v<Word> && sizeof(Word) == 4;

template <AtomicWord Word>
inline Word AtomicIncrement(volatile Word* p) {  // returns the new value
  return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

template <AtomicWord Word>
inline Word AtomicDecrement(volatile Word* p) {  // returns the new value
  return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}

template <AtomicWord Word>
inline Word AtomicAdd(volatile Word* p, Word n) {  // returns the new value
  return __atomic_add_fetch(p, n, __ATOMIC_SEQ_CST);
}

template <AtomicWord Word>
inline Word AtomicExchange(volatile Word* p, Word value) {  // returns the previous value
  return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}

// The word becomes `exchange` when it equalled `comparand`; returns the previous value either way.
template <AtomicWord Word>
inline Word AtomicCompareExchange(volatile Word* p, Word comparand, Word exchange) {
  Word expected = comparand;
  __atomic_compare_exchange_n(p, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}

inline void MemoryFence() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }

template <AtomicWord Word>
inline Word AtomicLoad(const volatile Word* p) {  // read between two full fences
  MemoryFence();
  Word value = __atomic_load_n(p, __ATOMIC_SEQ_CST);
  MemoryFence();
  return value;
}

}  // namespace qon
