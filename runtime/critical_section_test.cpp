#include "runtime/critical_section.h"

#include <gtest/gtest.h>

#include <thread>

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
