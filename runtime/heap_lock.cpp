#include "runtime/heap_lock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "runtime/spin_wait.h"

namespace qon {

namespace {

using lock_detail::CpuRelax;
using lock_detail::kSpinPolls;

long Membarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

// Decided once per process, at the first lock that would bias: without the
// expedited barrier an owner's plain entry could not be revoked safely.
bool ProcessCanBias() {
  static const bool canBias = [] {
    const long commands = Membarrier(MEMBARRIER_CMD_QUERY);
    if (commands < 0 || (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
    return Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
  }();
  return canBias;
}

// Every thread of the process passes a full memory barrier before this returns.
void SerialiseAllThreads() {
  long result = Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
  // A child of fork starts unregistered, though the decision above says yes.
  if (result != 0 && errno == EPERM && Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0) {
    result = Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
  }
  if (result != 0) {
    // The bias owner may be entering right now; going on could let two threads in.
    std::fprintf(stderr, "heap lock: the memory barrier for revoking a bias failed (errno %d)\n", errno);
    std::abort();
  }
}

}  // namespace

void HeapLock::EnterSlow(uintptr_t self) {
  for (;;) {
    uintptr_t bias = bias_.load(std::memory_order_acquire);
    if (bias == kUnclaimed) {
      const uintptr_t claim = ProcessCanBias() ? self : kUnbiased;
      if (!bias_.compare_exchange_strong(bias, claim, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      if (claim == kUnbiased) continue;
      owner_.store(self, std::memory_order_relaxed);
      Enter();  // now the fast path
      return;
    }
    const uint32_t depth = depth_.load(std::memory_order_relaxed);
    if (depth != 0 && owner_.load(std::memory_order_relaxed) == self) {
      // Revoked while we are inside: the fast hold goes on until our last leave,
      // which the revoker waits for. Taking the inner lock here would deadlock.
      depth_.store(depth + 1, std::memory_order_relaxed);
      return;
    }
    inner_.Enter();
    bias = bias_.load(std::memory_order_relaxed);
    if (bias != kUnbiased && bias != kRevoked) Revoke();
    return;
  }
}

void HeapLock::LeaveSlow(uintptr_t self) {
  const uint32_t depth = depth_.load(std::memory_order_relaxed);
  if (depth != 0 && owner_.load(std::memory_order_relaxed) == self) {  // a fast hold revoked meanwhile
    depth_.store(depth - 1, std::memory_order_release);
    if (depth == 1) WakeRevoker();
    return;
  }
  inner_.Leave();
}

void HeapLock::BackOff() {
  depth_.store(0, std::memory_order_release);
  WakeRevoker();  // it may have seen our depth of 1 and gone to sleep
}

void HeapLock::Revoke() {
  bias_.store(kRevoked, std::memory_order_seq_cst);
  SerialiseAllThreads();
  // From here the owner's depth is current, and its last leave wakes us.
  for (int i = 0; i < kSpinPolls; ++i) {
    if (depth_.load(std::memory_order_acquire) == 0) return;
    CpuRelax();
  }
  for (uint32_t depth = depth_.load(std::memory_order_acquire); depth != 0;
       depth = depth_.load(std::memory_order_acquire)) {
    depth_.wait(depth, std::memory_order_acquire);
  }
}

void HeapLock::WakeRevoker() {
  // Our depth store must not pass the check for a sleeper inside notify (a plain
  // load): a rare path, so a full fence.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  depth_.notify_all();
}

}  // namespace qon
