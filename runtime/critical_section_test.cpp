#include "runtime/critical_section.h"

#include <gtest/gtest.h>

#include <sys/single_threaded.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "runtime/atomics.h"

namespace qon {
namespace {

TEST(CriticalSection, TryEnterIsRecursiveForTheOwnerAndFailsForOthers) {
  CriticalSection section;
  section.Enter();
  EXPECT_TRUE(section.TryEnter());  // same thread: recursive
  bool otherGotIt = true;
  std::thread other([&] { otherGotIt = section.TryEnter(); });
  other.join();
  EXPECT_FALSE(otherGotIt);
  section.Leave();
  section.Leave();
  std::thread after([&] {
    otherGotIt = section.TryEnter();
    if (otherGotIt) section.Leave();
  });
  after.join();
  EXPECT_TRUE(otherGotIt);
}

TEST(CriticalSection, ScopedLocksSerialiseWriters) {
  CriticalSection section;
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20000; ++i) {
      ScopedLock lock(section);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40000);
}

// Threads that re-enter and sometimes hold the lock across a yield, so that
// others spin out and sleep: nobody is ever inside with another, no increment is
// lost, and every sleeper is woken (the joins return).
TEST(CriticalSection, ContendedRecursiveEntriesExcludeEachOtherAndWakeSleepers) {
  CriticalSection section;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  int counter = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 5000;
  auto work = [&](int index) {
    for (int i = 0; i < kRounds; ++i) {
      section.Enter();
      section.Enter();
      if (inside.fetch_add(1) != 0) ++overlaps;
      ++counter;
      if ((i + index) % 64 == 0) std::this_thread::yield();
      inside.fetch_sub(1);
      section.Leave();
      section.Leave();
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(work, i);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, kThreads * kRounds);
}

// While the process has one thread the lock skips its atomic instructions. A
// thread started while the lock is held that way must still find it taken, and
// get it only after the last Leave. Runs in a fresh process, which starts alone.
TEST(CriticalSectionDeathTest, HeldWhileAloneItHoldsOffAThreadStartedLater) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!__libc_single_threaded) std::_Exit(2);
        CriticalSection section;
        section.Enter();
        section.Enter();
        std::atomic<int> stage{0};
        std::thread other([&] {
          if (section.TryEnter()) std::_Exit(3);
          stage = 1;
          section.Enter();
          stage = 2;
          section.Leave();
        });
        while (stage.load() != 1) std::this_thread::yield();
        section.Leave();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stage.load() != 1) std::_Exit(4);  // still held once
        section.Leave();
        other.join();
        std::_Exit(stage.load() == 2 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Atomics, OperationsReturnTheDocumentedValues) {
  volatile int32_t word = 5;
  EXPECT_EQ(AtomicIncrement(&word), 6);
  EXPECT_EQ(AtomicDecrement(&word), 5);
  EXPECT_EQ(AtomicAdd(&word, 10), 15);
  EXPECT_EQ(AtomicExchange(&word, 3), 15);
  EXPECT_EQ(AtomicCompareExchange(&word, 4, 9), 3);  // no match: unchanged
  EXPECT_EQ(AtomicLoad(&word), 3);
  EXPECT_EQ(AtomicCompareExchange(&word, 3, 9), 3);  // match: swapped
  EXPECT_EQ(AtomicLoad(&word), 9);
}

TEST(Atomics, ConcurrentIncrementsAreNotLost) {
  volatile uint32_t word = 0;
  auto work = [&] {
    for (int i = 0; i < 50000; ++i) AtomicIncrement(&word);
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(AtomicLoad(&word), 150000u);
}

}  // namespace
}  // namespace qon
