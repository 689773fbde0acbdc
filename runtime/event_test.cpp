#include "runtime/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/clock.h"

namespace qon {
namespace {

TEST(Event, StaysSignalledUntilReset) {
  Event event;
  ASSERT_TRUE(event.Create());
  EXPECT_EQ(event.Wait(0), kWaitTimedOut);
  ASSERT_TRUE(event.Set());
  EXPECT_EQ(event.Wait(0), kWaitSignalled);
  EXPECT_EQ(event.Wait(), kWaitSignalled);  // manual reset: waits do not consume it
  EXPECT_TRUE(event.IsSet());
  ASSERT_TRUE(event.Reset());
  EXPECT_EQ(event.Wait(0.01), kWaitTimedOut);
}

TEST(Event, SetWakesEveryWaiter) {
  Event event;
  ASSERT_TRUE(event.Create());
  std::atomic<int> woken{0};
  std::thread waiters[3];
  for (auto& waiter : waiters) {
    waiter = std::thread([&] {
      if (event.Wait(10.0) == kWaitSignalled) ++woken;
    });
  }
  platform::SleepMilliseconds(20);
  event.Set();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken.load(), 3);
}

TEST(Event, DestroyingAnEventReleasesItsWaiter) {
  auto event = std::make_unique<Event>();
  ASSERT_TRUE(event->Create());
  std::atomic<int> result{-1};
  std::thread waiter([&, raw = event.get()] { result = raw->Wait(); });
  platform::SleepMilliseconds(30);  // let the waiter block
  event.reset();
  waiter.join();
  EXPECT_EQ(result.load(), kWaitSignalled);
}

TEST(Event, RepeatedCreateGivesAFreshUnsignalledObjectWithANewId) {
  Event event;
  EXPECT_EQ(event.Wait(0), kWaitFailed);
  EXPECT_FALSE(event.Set());
  ASSERT_TRUE(event.Create());
  const uint32_t firstId = event.GetId();
  event.Set();
  ASSERT_TRUE(event.Create());
  EXPECT_NE(event.GetId(), firstId);
  EXPECT_EQ(event.Wait(0), kWaitTimedOut);
}

}  // namespace
}  // namespace qon
