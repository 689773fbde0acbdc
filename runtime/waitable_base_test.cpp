/*
 * Checks the parts semaphores and events share: time-out conversion, id numbering and listener
 * notification. Real Event and Semaphore objects are used, and the waits have a zero time-out, so
 * the tests do not block on them.
 */
#include "runtime/waitable_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "runtime/event.h"
#include "runtime/semaphore.h"
#include "runtime/wait_listener.h"

namespace qon {
namespace {

TEST(Waitable, SecondsBecomeMilliseconds) {
  struct Case {
    double seconds;
    uint32_t milliseconds;
  };
  const Case cases[] = {
      {kWaitForever, 0xFFFFFFFFu},  // no limit
      {0.0, 0},
      {-1.0, 0},                    // negative waits 0 ms
      {0.0015, 1},                  // fractions are cut
      {0.0009, 0},
      {2.5, 2500},
      {std::nan(""), 0},
      {1e12, 0xFFFFFFFEu},          // beyond the largest finite count: clamped, never "forever"
      {-kWaitForever, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(impl::WaitableBase::ToMilliseconds(c.seconds), c.milliseconds) << c.seconds;
  }
}

TEST(Waitable, IdsAreUniqueAcrossThreads) {
  // Sized before the threads start: each thread fills its own list through a reference, so no lock
  // is needed.
  std::vector<std::vector<uint32_t>> ids(4);
  std::vector<std::thread> threads;
  for (auto& list : ids) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 200; ++i) {
        // A new object each round: ids must not come back after an event is destroyed.
        Event event;
        event.Create();
        list.push_back(event.GetId());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<uint32_t> unique;
  for (const auto& list : ids) unique.insert(list.begin(), list.end());
  // 4 threads times 200 ids; a single duplicate would make the set smaller.
  EXPECT_EQ(unique.size(), 800u);
}

TEST(Waitable, ListenersHearTheFirstReleaseOrSetOnly) {
  Semaphore semaphore;
  Event event;
  ASSERT_TRUE(semaphore.Create(0, 5));
  ASSERT_TRUE(event.Create());
  impl::WaitListener first;
  impl::WaitListener second;
  ASSERT_TRUE(first.semaphore.Create(0, 1));
  ASSERT_TRUE(second.semaphore.Create(0, 1));
  semaphore.AddListener(&first);
  event.AddListener(&first);
  event.AddListener(&second);

  ASSERT_TRUE(event.Set());
  EXPECT_EQ(first.signalled, 1u);
  EXPECT_EQ(first.kind, impl::WaitListener::kSet);
  EXPECT_EQ(second.signalled, 1u);
  // Takes the one count the set released, so the later time-out proves that no second release
  // followed.
  EXPECT_EQ(first.semaphore.Wait(0), kWaitSignalled);

  ASSERT_TRUE(semaphore.Release());  // already signalled: not woken twice
  EXPECT_EQ(first.kind, impl::WaitListener::kSet);
  EXPECT_EQ(first.semaphore.Wait(0), kWaitTimedOut);

  // Cleared by hand, because a flag left at 1 would hide whether the listener is still notified.
  first.signalled = 0;
  event.RemoveListener(&first);
  semaphore.RemoveListener(&first);
  ASSERT_TRUE(semaphore.Release());
  EXPECT_EQ(first.signalled, 0u);  // removed listeners hear nothing
  event.Reset();
  // Signals do not clear themselves; the flag must be 0 again before another set can mark it.
  second.signalled = 0;
  ASSERT_TRUE(event.Set());
  EXPECT_EQ(second.signalled, 1u);  // the remaining listener is still linked after the head was removed
  // Unlinked before the end of scope, where the listener is destroyed ahead of the event that
  // would still point to it.
  event.RemoveListener(&second);
}

}  // namespace
}  // namespace qon
