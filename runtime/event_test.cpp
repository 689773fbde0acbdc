#include "runtime/event.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/clock.h"

namespace qon {
namespace {

// True once the thread is asleep in the kernel (state 'S' in its stat line).
bool threadIsSleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');  // the name may hold spaces
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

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
  std::atomic<pid_t> waiterTid{0};
  std::thread waiter([&, raw = event.get()] {
    waiterTid = static_cast<pid_t>(syscall(SYS_gettid));
    result = raw->Wait();
  });
  // The event may only go once the waiter is blocked inside it; nothing
  // else puts that thread to sleep.
  while (waiterTid.load() == 0 || !threadIsSleeping(waiterTid.load())) platform::SleepMilliseconds(1);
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
