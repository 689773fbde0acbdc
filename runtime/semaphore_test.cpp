/*
 * Checks the semaphore's count from both ends: how Create limits it, how Release stops at the
 * maximum, and how waits drain it or time out. Zero-second waits poll the count without blocking.
 * The last test hands units between real threads.
 */
#include "runtime/semaphore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "runtime/stopwatch.h"

namespace qon {
namespace {

TEST(Semaphore, CreateClampsTheMaximumAndTheInitialCount) {
  struct Case {
    int32_t initial, maximum;
    bool created;
    int32_t count;
  };
  const Case cases[] = {
      {0, 100000, true, 0},  // maximum cut to 32,767
      {5, 3, true, 3},       // initial cut to the maximum
      {1, 1, true, 1},
      {0, 0, false, 0},      // no room for any unit
      {-1, 5, false, 0},
      {0, -4, false, 0},
  };
  for (const Case& c : cases) {
    Semaphore semaphore;
    EXPECT_EQ(semaphore.Create(c.initial, c.maximum), c.created) << c.initial << "/" << c.maximum;
    EXPECT_EQ(semaphore.IsInitialized(), c.created);
    // For the rejected rows this reads a semaphore that has no object, and expects 0.
    EXPECT_EQ(semaphore.GetCount(), c.count);
  }
}

TEST(Semaphore, ReleaseRefusesToPassTheMaximum) {
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.Create(0, 100000));
  // Filling from 0 takes exactly 32,767 releases, which shows that the 100,000 asked for was cut.
  for (int i = 0; i < Semaphore::kLargestMaximum; ++i) {
    ASSERT_TRUE(semaphore.Release()) << i;
  }
  EXPECT_FALSE(semaphore.Release());
  EXPECT_EQ(semaphore.GetCount(), Semaphore::kLargestMaximum);

  Semaphore one;
  ASSERT_TRUE(one.Create(0, 1));
  EXPECT_TRUE(one.Release());
  EXPECT_FALSE(one.Release());
  EXPECT_EQ(one.Wait(0), kWaitSignalled);
  EXPECT_TRUE(one.Release());  // room again after a wait took the unit
}

TEST(Semaphore, WaitTakesOneUnitOrTimesOut) {
  Semaphore semaphore;
  ASSERT_TRUE(semaphore.Create(0, 10));
  EXPECT_EQ(semaphore.Wait(0), kWaitTimedOut);
  EXPECT_EQ(semaphore.Wait(-1), kWaitTimedOut);  // negative waits 0 ms
  ASSERT_TRUE(semaphore.Release());
  ASSERT_TRUE(semaphore.Release());
  EXPECT_EQ(semaphore.Wait(0), kWaitSignalled);
  // This untimed wait returns only because two units were released above; at a count of zero it
  // would block for good.
  EXPECT_EQ(semaphore.Wait(), kWaitSignalled);
  EXPECT_EQ(semaphore.Wait(0), kWaitTimedOut);

  Stopwatch watch;
  EXPECT_EQ(semaphore.Wait(0.05), kWaitTimedOut);
  // The bound sits 1 ms below the 50 ms asked for, so a slightly early wake-up still passes.
  EXPECT_GE(watch.GetElapsedSeconds(), 0.049);
}

TEST(Semaphore, UninitialisedObjectFailsEveryOperation) {
  Semaphore semaphore;
  EXPECT_EQ(semaphore.Wait(0), kWaitFailed);
  EXPECT_EQ(semaphore.Wait(), kWaitFailed);
  EXPECT_FALSE(semaphore.Release());
}

TEST(Semaphore, CountsWorkHandedBetweenThreads) {
  Semaphore work;
  ASSERT_TRUE(work.Create(0, 1000));
  constexpr int kItems = 500;
  // A plain int is enough: the consumer alone writes it, and this thread reads it after the join.
  int consumed = 0;
  std::thread consumer([&] {
    // The timeout ends the loop if a unit goes missing, so the test fails on the count instead of
    // hanging.
    while (consumed < kItems && work.Wait(5.0) == kWaitSignalled) {
      ++consumed;
    }
  });
  std::vector<std::thread> producers;
  for (int p = 0; p < 5; ++p) {
    producers.emplace_back([&] {
      for (int i = 0; i < kItems / 5; ++i) {
        while (!work.Release()) std::this_thread::yield();
      }
    });
  }
  for (auto& producer : producers) producer.join();
  consumer.join();
  EXPECT_EQ(consumed, kItems);
  EXPECT_EQ(work.GetCount(), 0);
}

}  // namespace
}  // namespace qon
