/*
 * Checks that per-thread copies start from the initial value, stay private to their thread and
 * slot, and do not survive reuse of a slot.
 */
#include "runtime/thread_local.h"

#include <gtest/gtest.h>

#include <thread>

namespace qon {
namespace {

struct Record {
  uint32_t depth;
  void* pointer;
};

TEST(ThreadLocal, EachThreadStartsFromTheInitialValue) {
  ThreadLocal<Record> slot(Record{7, nullptr});
  EXPECT_EQ(slot.Get(), nullptr);
  slot.GetOrCreate().depth = 42;
  ASSERT_NE(slot.Get(), nullptr);
  EXPECT_EQ(slot.Get()->depth, 42u);
  // These three start with values the checks below reject, so they pass only if the thread really
  // ran.
  uint32_t seenBefore = 1;
  uint32_t seenAfter = 0;
  bool hadCopy = true;
  std::thread([&] {
    hadCopy = slot.Get() != nullptr;
    seenBefore = slot.GetOrCreate().depth;
    slot.Set(Record{99, nullptr});
    seenAfter = slot.Get()->depth;
  }).join();
  EXPECT_FALSE(hadCopy);
  EXPECT_EQ(seenBefore, 7u);
  EXPECT_EQ(seenAfter, 99u);
  EXPECT_EQ(slot.Get()->depth, 42u);  // the other thread's write stayed its own
}

TEST(ThreadLocal, ReusedSlotDoesNotSeeAnEarlierValue) {
  // More slots than exist, one after another: each gets a fresh copy.
  for (uint32_t round = 0; round < 3 * kThreadLocalSlots; ++round) {
    // Destroyed at the end of each round, which frees its slot for the next.
    ThreadLocal<uint64_t> slot(round);
    EXPECT_EQ(slot.Get(), nullptr) << round;
    EXPECT_EQ(slot.GetOrCreate(), round);
    // Leaves a stale value behind: round 5 stores 1005, and round 6 must still read 6.
    slot.Set(round + 1000);
  }
}

TEST(ThreadLocal, SlotsAreIndependent) {
  ThreadLocal<int> a(1);
  ThreadLocal<int> b(2);
  a.Set(10);
  EXPECT_EQ(b.GetOrCreate(), 2);
  b.Set(20);
  EXPECT_EQ(a.GetOrCreate(), 10);
  EXPECT_NE(a.Get(), b.Get());
}

}  // namespace
}  // namespace qon
