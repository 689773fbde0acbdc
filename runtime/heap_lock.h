#pragma once
// The heaps' recursive lock, biased towards the first thread that takes it.
//
// Most heaps are only ever used by one thread (the engine's heap by the main
// thread), yet every heap call takes the heap's lock, and a compare-and-swap plus
// an exchange per lock pair cost more than the allocation itself. So the first
// thread that enters becomes the lock's bias owner: it enters and leaves with
// plain loads and stores and no locked instruction. The first other thread that
// wants the lock revokes the bias for good: from then on everyone, the old owner
// too, uses the inner recursive lock. Where the process cannot force the owner's
// ordering (below), the lock never biases and is the inner lock from the start.
//
// Why the owner's plain store-then-check is safe. The owner enters by storing
// depth 1, then (compiler fence only) checking that the bias is still its own.
// The revoker marks the bias revoked, then runs a process-wide memory barrier
// (membarrier: every CPU running one of our threads executes a full barrier,
// and a thread not running passed one when it was switched out), then reads the
// owner's depth. Take the point where the barrier hit the owner. Every store the
// owner made before it (its depth) is visible to the revoker's read after the
// barrier; every load the owner makes after it sees the revoked mark. So either
// the revoker sees the owner inside and waits for it, or the owner's check sees
// the revocation and it backs off to the inner lock: never both inside, though
// the owner's store and load may pass each other in its store buffer. The
// owner's outermost leave stores depth 0 and then checks the mark the same way,
// so a revoker that saw it inside is always woken.
//
// A biased owner that is inside while it is revoked keeps its fast hold,
// re-entries included, until its last leave; the revoker holds the inner lock
// meanwhile, so the others wait behind it. A thread tag can be taken again by a
// later thread once its thread has ended; that is harmless, since the thread
// that ends has left (its leaves are ordered before the new thread's start by
// the thread library's own locking).

#include <atomic>
#include <cstdint>

#include "runtime/critical_section.h"

namespace qon {

class HeapLock {
 public:
  constexpr HeapLock() = default;
  HeapLock(const HeapLock&) = delete;
  HeapLock& operator=(const HeapLock&) = delete;

  void Enter() {
    const uintptr_t self = lock_detail::CurrentThreadTag();
    if (bias_.load(std::memory_order_relaxed) == self) {
      const uint32_t depth = depth_.load(std::memory_order_relaxed);
      depth_.store(depth + 1, std::memory_order_relaxed);
      if (depth != 0) return;  // re-entry
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (bias_.load(std::memory_order_relaxed) == self) return;
      BackOff();  // revoked while announcing
    }
    EnterSlow(self);
  }
  void Leave() {  // only by the holder, once per Enter
    const uintptr_t self = lock_detail::CurrentThreadTag();
    if (bias_.load(std::memory_order_relaxed) == self) {  // biased to us: we are inside
      const uint32_t depth = depth_.load(std::memory_order_relaxed);
      depth_.store(depth - 1, std::memory_order_release);
      if (depth != 1) return;
      std::atomic_signal_fence(std::memory_order_seq_cst);
      if (bias_.load(std::memory_order_relaxed) != self) WakeRevoker();
      return;
    }
    LeaveSlow(self);
  }

 private:
  friend struct HeapLockTestPeer;
  struct NeverBias {};
  explicit HeapLock(NeverBias) : bias_(kUnbiased) {}

  // bias_ holds the bias owner's thread tag while the lock is biased; these
  // never are thread tags.
  static constexpr uintptr_t kUnclaimed = 0;  // nobody has entered yet
  static constexpr uintptr_t kUnbiased = 1;   // never biased: the inner lock only
  static constexpr uintptr_t kRevoked = 2;    // was biased; now the inner lock only

  void EnterSlow(uintptr_t self);
  void LeaveSlow(uintptr_t self);
  void BackOff();
  void Revoke();  // under the inner lock
  void WakeRevoker();

  std::atomic<uintptr_t> bias_{kUnclaimed};
  // The bias owner's entries of its fast hold; written only by the owner.
  std::atomic<uint32_t> depth_{0};
  // The thread the lock was biased to, kept after the revocation (0 if never).
  std::atomic<uintptr_t> owner_{0};
  CriticalSection inner_;
};

}  // namespace qon
