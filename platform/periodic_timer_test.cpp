/*
 * Drives the timer with real threads and a 3 ms period, counting calls in atomics that the timer's
 * thread writes and the test's thread reads. Tests poll that count rather than trust a fixed
 * sleep, so a slow machine delays them. After a stop they sleep for several periods and expect the
 * count to stand still.
 */
#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/thread.h"

namespace platform {
namespace {

struct Counter {
  std::atomic<int> calls{0};
  std::atomic<uint32_t> thread{0};
};

void Count(void* data) {
  Counter& counter = *static_cast<Counter*>(data);
  // Stored before the count goes up, so a test that has seen a call also sees a valid thread id.
  counter.thread = GetCurrentThreadId();
  counter.calls.fetch_add(1);
}

// Waits (without a time limit the test depends on) until the callback ran n times.
void WaitForCalls(const Counter& counter, int n) {
  // The cap, at least 20 seconds of sleeping, keeps a timer that never fires from hanging the
  // test; the caller's own check then reports the shortfall.
  for (int i = 0; i < 20000 && counter.calls.load() < n; ++i) SleepMilliseconds(1);
}

TEST(PeriodicTimer, CallsRepeatedlyOnItsOwnThreadUntilStopped) {
  Counter counter;
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(3, &Count, &counter, "Test Timer"));
  EXPECT_TRUE(timer.IsRunning());
  WaitForCalls(counter, 5);
  EXPECT_GE(counter.calls.load(), 5);
  EXPECT_NE(counter.thread.load(), GetCurrentThreadId());
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  const int atStop = counter.calls.load();
  SleepMilliseconds(20);
  EXPECT_EQ(counter.calls.load(), atStop) << "a callback ran after Stop returned";
}

TEST(PeriodicTimer, RefusesBadArgumentsAndASecondStart) {
  Counter counter;
  PeriodicTimer timer;
  EXPECT_FALSE(timer.Start(0, &Count, &counter, "t"));
  EXPECT_FALSE(timer.Start(3, nullptr, &counter, "t"));
  // A null name is accepted: Start leaves name_ empty and Run then sets no name.
  ASSERT_TRUE(timer.Start(3, &Count, &counter, nullptr));
  EXPECT_FALSE(timer.Start(3, &Count, &counter, "t"));
  timer.Stop();
  timer.Stop();  // a second stop is harmless
}

TEST(PeriodicTimer, StartsAgainAfterStopAndTheDestructorStops) {
  // Declared outside the block so that it outlives the timer writing to it and can be read after
  // the destructor.
  Counter counter;
  {
    PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(3, &Count, &counter, "t"));
    timer.Stop();
    // Restarting does not clear the counter, so only calls beyond this number prove that the
    // second run works.
    const int first = counter.calls.load();
    ASSERT_TRUE(timer.Start(3, &Count, &counter, "t"));
    WaitForCalls(counter, first + 2);
    EXPECT_GE(counter.calls.load(), first + 2);
  }
  const int atEnd = counter.calls.load();
  SleepMilliseconds(10);
  EXPECT_EQ(counter.calls.load(), atEnd);
}

}  // namespace
}  // namespace platform
