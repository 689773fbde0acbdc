#include "runtime/heap_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "runtime/spin_wait.h"

namespace qon {

struct HeapLockTestPeer {
  static std::unique_ptr<HeapLock> NewNeverBiased() {
    return std::unique_ptr<HeapLock>(new HeapLock(HeapLock::NeverBias{}));
  }
  static bool IsBiased(const HeapLock& lock) { return lock.bias_.load() > HeapLock::kRevoked; }
  static bool IsRevoked(const HeapLock& lock) { return lock.bias_.load() == HeapLock::kRevoked; }
};

namespace {

using Peer = HeapLockTestPeer;

using lock_detail::CpuRelax;

// Work done inside the lock: counts overlaps and, with a read-then-write
// increment, loses updates if two threads are ever inside together.
struct Guarded {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<long> counter{0};

  void Touch() {
    if (inside.fetch_add(1) != 0) ++overlaps;
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    inside.fetch_sub(1);
  }
};

// Threads that enter once or twice and sometimes yield inside, so that others
// spin out and sleep, with the main thread as the first to enter (the biased
// lock's owner, revoked by the first other thread).
TEST(HeapLock, ContendedRecursiveEntriesExcludeEachOther) {
  struct Case {
    const char* name;
    bool biased;
  };
  for (const Case& c : {Case{"biased", true}, Case{"never biased", false}}) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HeapLock> lock = c.biased ? std::make_unique<HeapLock>() : Peer::NewNeverBiased();
    lock->Enter();
    lock->Leave();
    if (c.biased && !Peer::IsBiased(*lock)) {
      GTEST_SKIP() << "this system cannot revoke a bias; the lock never biases";
    }
    if (!c.biased) {
      EXPECT_FALSE(Peer::IsBiased(*lock));
    }

    Guarded guarded;
    constexpr int kThreads = 4;
    constexpr int kRounds = 4000;
    auto work = [&](int index) {
      for (int i = 0; i < kRounds; ++i) {
        const bool twice = (i + index) % 3 == 0;
        lock->Enter();
        if (twice) lock->Enter();
        guarded.Touch();
        if ((i + index) % 64 == 0) std::this_thread::yield();
        guarded.Touch();
        if (twice) lock->Leave();
        lock->Leave();
      }
    };
    std::vector<std::thread> threads;
    for (int i = 1; i < kThreads; ++i) threads.emplace_back(work, i);
    work(0);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(guarded.overlaps.load(), 0);
    EXPECT_EQ(guarded.counter.load(), 2L * kThreads * kRounds);
    EXPECT_EQ(Peer::IsRevoked(*lock), c.biased);
  }
}

// The moment of revocation, repeated with fresh locks: the owner enters and
// leaves in a tight loop, often re-entering while inside, while another thread
// arrives at a random moment and revokes. Each must be alone inside, and the
// owner's re-entry during a revocation must not wait for the revoker.
TEST(HeapLock, RevocationRacesTheOwnersEntriesAndReentries) {
  constexpr int kRounds = 500;
  constexpr int kRevokerEntries = 3;
  std::mt19937 random(1234);
  for (int round = 0; round < kRounds; ++round) {
    HeapLock lock;
    Guarded guarded;
    std::atomic<int> stage{0};  // 1: the owner holds the bias; 2: the revoker is done
    long ownerEntries = 0;
    const int delay = static_cast<int>(random() % 400);
    std::thread owner([&] {
      lock.Enter();
      lock.Leave();
      stage = 1;
      for (int i = 0; stage.load(std::memory_order_relaxed) != 2 || i < 50; ++i) {
        lock.Enter();
        guarded.Touch();
        if (i % 2 == 0) {
          for (int p = 0; p < i % 7; ++p) CpuRelax();
          lock.Enter();
          guarded.Touch();
          lock.Leave();
        }
        lock.Leave();
        ++ownerEntries;
      }
    });
    std::thread revoker([&] {
      while (stage.load() != 1) CpuRelax();
      for (int p = 0; p < delay; ++p) CpuRelax();
      for (int i = 0; i < kRevokerEntries; ++i) {
        lock.Enter();
        guarded.Touch();
        lock.Leave();
      }
      stage = 2;
    });
    owner.join();
    revoker.join();
    const long expected = ownerEntries + (ownerEntries + 1) / 2 + kRevokerEntries;
    if (guarded.overlaps.load() != 0 || guarded.counter.load() != expected) {
      FAIL() << "round " << round << ": " << guarded.overlaps.load() << " overlaps, counter "
             << guarded.counter.load() << " of " << expected;
    }
  }
}

// The owner is inside, twice, when another thread revokes the bias: the revoker
// must wait (spinning out, then asleep) and be woken by the owner's last leave,
// and the owner's re-entry meanwhile must go on. Afterwards the old owner takes
// the inner lock like everyone else.
TEST(HeapLock, OwnersLastLeaveWakesTheRevokerAndLaterEntriesWaitTheirTurn) {
  HeapLock lock;
  lock.Enter();
  lock.Enter();
  if (!Peer::IsBiased(lock)) {
    GTEST_SKIP() << "this system cannot revoke a bias; the lock never biases";
  }
  std::atomic<bool> revokerInside{false};
  std::thread revoker([&] {
    lock.Enter();
    revokerInside = true;
    lock.Leave();
  });
  while (!Peer::IsRevoked(lock)) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // long past its spinning
  lock.Enter();  // re-entry during the revocation
  EXPECT_FALSE(revokerInside.load());
  lock.Leave();
  lock.Leave();
  EXPECT_FALSE(revokerInside.load());
  lock.Leave();
  revoker.join();
  EXPECT_TRUE(revokerInside.load());

  std::atomic<int> stage{0};
  std::thread holder([&] {
    lock.Enter();
    stage = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stage = 2;
    lock.Leave();
  });
  while (stage.load() != 1) std::this_thread::yield();
  lock.Enter();
  EXPECT_EQ(stage.load(), 2);
  lock.Leave();
  holder.join();
}

// A lock that never biases is the inner lock from its first entry: a second
// thread waits for the first one's last leave.
TEST(HeapLock, NeverBiasedLockHoldsOffOthersFromTheStart) {
  std::unique_ptr<HeapLock> lock = Peer::NewNeverBiased();
  lock->Enter();
  lock->Enter();
  EXPECT_FALSE(Peer::IsBiased(*lock));
  std::atomic<bool> otherInside{false};
  std::thread other([&] {
    lock->Enter();
    otherInside = true;
    lock->Leave();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(otherInside.load());
  lock->Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(otherInside.load());
  lock->Leave();
  other.join();
  EXPECT_TRUE(otherInside.load());
  EXPECT_FALSE(Peer::IsRevoked(*lock));
}

}  // namespace
}  // namespace qon
