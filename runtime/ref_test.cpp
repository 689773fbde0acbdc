/*
 * Checks the reference count that Ref maintains in its target through copies, moves, reassignment
 * and resets, then when the target itself is copied, and finally with four threads sharing one
 * root.
 */
#include "runtime/ref.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace qon {
namespace {

struct Target : RefCounted {
  int value = 0;
};

TEST(Ref, CountsEveryHolderAndNeverDestroysTheTarget) {
  Target a;
  Target b;
  {
    Ref<Target> first(&a);
    EXPECT_EQ(a.GetReferenceCount(), 1u);
    Ref<Target> copy = first;
    EXPECT_EQ(a.GetReferenceCount(), 2u);
    // The move hands over copy's hold instead of adding one, so the count stays at 2.
    Ref<Target> moved = std::move(copy);
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(a.GetReferenceCount(), 2u);
    moved = &b;  // assigning a new target releases the old one
    EXPECT_EQ(a.GetReferenceCount(), 1u);
    EXPECT_EQ(b.GetReferenceCount(), 1u);
    moved = first;
    EXPECT_EQ(a.GetReferenceCount(), 2u);
    EXPECT_EQ(b.GetReferenceCount(), 0u);
    Ref<Target>& alias = moved;
    moved = alias;  // self-assignment keeps the count
    EXPECT_EQ(a.GetReferenceCount(), 2u);
    first.Reset();
    EXPECT_FALSE(first.IsValid());
    EXPECT_EQ(a.GetReferenceCount(), 1u);
    moved.Assign(nullptr);
    EXPECT_EQ(a.GetReferenceCount(), 0u);
  }
  a.value = 7;  // the target outlives its last reference
  EXPECT_EQ(a.value, 7);
}

TEST(Ref, CopyOfATargetStartsUncounted) {
  Target a;
  Ref<Target> held(&a);
  // held puts a's count at 1, so a count copied along would show as 1, not 0.
  Target copy = a;
  EXPECT_EQ(copy.GetReferenceCount(), 0u);
  copy = a;
  EXPECT_EQ(copy.GetReferenceCount(), 0u);
  EXPECT_EQ(a.GetReferenceCount(), 1u);
}

TEST(Ref, CountsStayExactUnderConcurrentCopies) {
  Target a;
  Ref<Target> root(&a);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // Each pass adds two holders and drops both, 4 * 20000 * 2 = 160000 in all; a lost update
      // would shift the final count from 1.
      for (int i = 0; i < 20000; ++i) {
        Ref<Target> local = root;
        Ref<Target> other;
        other = local;
      }
    });
  }
  // Joining first ends every borrowed use of root before the count is read.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(a.GetReferenceCount(), 1u);
}

}  // namespace
}  // namespace qon
