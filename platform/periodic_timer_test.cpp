#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"

namespace platform {
namespace {

struct Counter {
  std::atomic<int> calls{0};
  std::atomic<uint32_t> thread{0};
  PeriodicTimer* timer = nullptr;
  int stopAt = 0;  // the call that stops the timer from inside, 0 never
};

void Count(void* data) {
  Counter& c = *static_cast<Counter*>(data);
  c.thread = GetCurrentThreadId();
  const int call = ++c.calls;
  if (call == c.stopAt) c.timer->Stop();
}

// Waits (at most five seconds) until pred holds.
template <typename Pred>
bool WaitFor(Pred pred) {
  const uint64_t end = ReadMonotonicTicks() + 5 * kMonotonicTicksPerSecond;
  while (!pred()) {
    if (ReadMonotonicTicks() > end) return false;
    SleepMilliseconds(1);
  }
  return true;
}

TEST(PeriodicTimer, CallsOnItsOwnThreadUntilStopJoins) {
  Counter counter;
  PeriodicTimer timer;
  ASSERT_TRUE(timer.Start(3000, &Count, &counter));
  EXPECT_TRUE(timer.IsRunning());
  ASSERT_TRUE(WaitFor([&] { return counter.calls >= 5; }));
  EXPECT_NE(counter.thread.load(), GetCurrentThreadId());
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  const int after = counter.calls;
  SleepMilliseconds(20);
  EXPECT_EQ(counter.calls, after);  // nothing runs once Stop has returned
}

TEST(PeriodicTimer, StopFromItsOwnCallbackReturnsAndTheTimerStartsAgain) {
  Counter counter;
  PeriodicTimer timer;
  counter.timer = &timer;
  counter.stopAt = 3;
  ASSERT_TRUE(timer.Start(1000, &Count, &counter));
  ASSERT_TRUE(WaitFor([&] { return !timer.IsRunning(); }));
  SleepMilliseconds(10);
  EXPECT_EQ(counter.calls, 3);

  counter.stopAt = 0;
  ASSERT_TRUE(timer.Start(1000, &Count, &counter));  // joins the thread that stopped itself
  ASSERT_TRUE(WaitFor([&] { return counter.calls >= 6; }));
  timer.Stop();
}

TEST(PeriodicTimer, RefusesBadArgumentsAndASecondStart) {
  Counter counter;
  PeriodicTimer timer;
  EXPECT_FALSE(timer.Start(0, &Count, &counter));
  EXPECT_FALSE(timer.Start(3000, nullptr, &counter));
  ASSERT_TRUE(timer.Start(3000, &Count, &counter));
  EXPECT_FALSE(timer.Start(3000, &Count, &counter));
  timer.Stop();
  timer.Stop();  // a second stop is harmless
}

TEST(PeriodicTimer, DestructionStopsARunningTimer) {
  Counter counter;
  {
    PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(1000, &Count, &counter));
    ASSERT_TRUE(WaitFor([&] { return counter.calls >= 2; }));
  }
  const int after = counter.calls;
  SleepMilliseconds(10);
  EXPECT_EQ(counter.calls, after);
}

}  // namespace
}  // namespace platform
