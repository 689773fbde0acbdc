#pragma once
// What the locks' waiters share: the poll between two looks at a lock word, and
// how long to poll before sleeping.

namespace qon::lock_detail {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The locks guard short holds (a heap operation, a list edit) that end within
// this many polls; only then is sleeping worth the system calls.
inline constexpr int kSpinPolls = 100;

}  // namespace qon::lock_detail
