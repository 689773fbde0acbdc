/*
 * Tests fibers by switching between real ones on the test's own thread. A typical test converts
 * the thread to a fiber, hands new fibers a small struct through their data pointer, switches into
 * them and checks what they left there once control is back home. Entry functions leave through a
 * switch and never return. The thread is converted back at the end, because the current fiber is
 * per-thread state that the next test would otherwise inherit.
 */
#include "platform/fiber.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#if defined(ZEMBROLIA_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

namespace platform {
namespace {

struct PingPong {
  Fiber* home = nullptr;
  Fiber* other = nullptr;
  std::string* trace = nullptr;
  char tag = '?';
};

// Rounds 0 and 1 go to the other fiber and round 2 goes home, so a later switch in resumes after
// the loop, adds '!' and exits for good.
void Bounce(void* data) {
  PingPong* self = static_cast<PingPong*>(data);
  for (int round = 0; round < 3; ++round) {
    *self->trace += self->tag;
    SwitchToFiber(round < 2 ? self->other : self->home);
  }
  *self->trace += '!';
  ExitToFiber(self->home);
}

TEST(Fiber, SwitchesResumeEachFiberWhereItLeftOff) {
  std::string trace;
  Fiber* home = ConvertThreadToFiber(&trace);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(GetCurrentFiber(), home);
  EXPECT_EQ(GetFiberData(home), &trace);
  EXPECT_EQ(ConvertThreadToFiber(nullptr), nullptr);  // already a fiber

  PingPong a{home, nullptr, &trace, 'a'};
  PingPong b{home, nullptr, &trace, 'b'};
  Fiber* fa = CreateFiber(0, &Bounce, &a);
  Fiber* fb = CreateFiber(0, &Bounce, &b);
  ASSERT_NE(fa, nullptr);
  ASSERT_NE(fb, nullptr);
  // Each fiber needs the other's pointer, so these are set once both exist; neither entry runs
  // before the first switch.
  a.other = fb;
  b.other = fa;
  SwitchToFiber(fa);  // a b a b a -> home
  EXPECT_EQ(trace, "ababa");
  // b is still suspended in its round 1 switch, so it runs round 2 and adds one letter.
  SwitchToFiber(fb);  // b's third round -> home
  EXPECT_EQ(trace, "ababab");
  SwitchToFiber(fa);
  SwitchToFiber(fb);
  EXPECT_EQ(trace, "ababab!!");
  EXPECT_EQ(GetCurrentFiber(), home);
  DeleteFiber(fa);
  DeleteFiber(fb);
  EXPECT_TRUE(ConvertFiberToThread());
  EXPECT_EQ(GetCurrentFiber(), nullptr);
  EXPECT_FALSE(ConvertFiberToThread());
}

struct Depth {
  Fiber* home;
  size_t bytes;
  uint64_t sum;
};

// Each level touches its 1 KiB volatile frame, and adding after the call keeps that frame alive,
// so the stack really grows by at least 1 KiB per level.
__attribute__((noinline)) uint64_t Recurse(size_t levels) {
  volatile unsigned char frame[1024];
  for (size_t i = 0; i < sizeof(frame); i += 64) frame[i] = static_cast<unsigned char>(levels);
  if (levels == 0) return frame[0];
  return Recurse(levels - 1) + frame[64];
}

void DeepEntry(void* data) {
  Depth* depth = static_cast<Depth*>(data);
  depth->sum = Recurse(depth->bytes / 1024);
  ExitToFiber(depth->home);
}

TEST(Fiber, StacksHoldDeepRecursion) {
  Fiber* home = ConvertThreadToFiber(nullptr);
  ASSERT_NE(home, nullptr);
  // 600 KiB gives 600 levels, more than the minimum stack could hold but within the 1 MiB
  // requested.
  Depth depth{home, 600 * 1024, 0};
  Fiber* fiber = CreateFiber(1024 * 1024, &DeepEntry, &depth);
  ASSERT_NE(fiber, nullptr);
  EXPECT_GE(GetFiberStackSize(fiber), 1024u * 1024u);
  SwitchToFiber(fiber);
  EXPECT_GT(depth.sum, 0u);
  DeleteFiber(fiber);
  ConvertFiberToThread();
}

TEST(Fiber, StackSizeIsAtLeastTheMinimumAndWholePages) {
  Fiber* home = ConvertThreadToFiber(nullptr);
  // Null data is fine here because these fibers are never switched to.
  Fiber* tiny = CreateFiber(0x10000, &DeepEntry, nullptr);
  Fiber* odd = CreateFiber(kMinimumFiberStackSize + 1, &DeepEntry, nullptr);
  ASSERT_NE(tiny, nullptr);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(GetFiberStackSize(tiny), kMinimumFiberStackSize);
  EXPECT_GT(GetFiberStackSize(odd), kMinimumFiberStackSize);
  EXPECT_EQ(GetFiberStackSize(odd) % 4096, 0u);
  EXPECT_EQ(GetFiberStackSize(home), 0u);
  EXPECT_EQ(CreateFiber(0, nullptr, nullptr), nullptr);
  DeleteFiber(tiny);
  DeleteFiber(odd);
  DeleteFiber(home);  // refused: a converted thread is undone with ConvertFiberToThread
  EXPECT_EQ(GetCurrentFiber(), home);
  ConvertFiberToThread();
}

TEST(Fiber, EachThreadHasItsOwnFibers) {
  Fiber* home = ConvertThreadToFiber(nullptr);
  // Starts non-null, so the null check after the join proves that the other thread stored its own
  // value.
  Fiber* seenByOther = home;
  std::thread other([&] {
    seenByOther = GetCurrentFiber();
    Fiber* otherHome = ConvertThreadToFiber(nullptr);
    EXPECT_NE(otherHome, nullptr);
    EXPECT_TRUE(ConvertFiberToThread());
  });
  other.join();
  EXPECT_EQ(seenByOther, nullptr);
  EXPECT_EQ(GetCurrentFiber(), home);
  ConvertFiberToThread();
}

#if defined(ZEMBROLIA_SANITIZE)
struct Parked {
  Fiber* home;
  const unsigned char* local;
};

void ParkWithALocal(void* data) {
  Parked* parked = static_cast<Parked*>(data);
  volatile unsigned char local[64] = {};
  parked->local = const_cast<const unsigned char*>(local);
  SwitchToFiber(parked->home);  // never resumed: the frame's red zones stay marked
}
#endif

// A deleted fiber's pages go back to the system, which hands them out again
// (to a heap region, say): no red zone of its frames may stay behind on them.
TEST(Fiber, DeletedStackLeavesNoMarkedMemoryBehind) {
#if defined(ZEMBROLIA_SANITIZE)
  Fiber* home = ConvertThreadToFiber(nullptr);
  Parked parked{home, nullptr};
  Fiber* fiber = CreateFiber(0, &ParkWithALocal, &parked);
  ASSERT_NE(fiber, nullptr);
  SwitchToFiber(fiber);
  ASSERT_NE(parked.local, nullptr);
  // The 192 bytes span 64 below the array, the array and 64 above; finding marks now gives the
  // check after deletion its meaning.
  ASSERT_NE(__asan_region_is_poisoned(const_cast<unsigned char*>(parked.local) - 64, 192), nullptr);
  DeleteFiber(fiber);
  EXPECT_EQ(__asan_region_is_poisoned(const_cast<unsigned char*>(parked.local) - 64, 192), nullptr);
  ConvertFiberToThread();
#else
  GTEST_SKIP() << "only meaningful under the address sanitizer";
#endif
}

void OverflowOnAFiber() {
  Fiber* home = ConvertThreadToFiber(nullptr);
  // Asks for 1024 levels of at least 1 KiB on a 256 KiB stack, so the recursion reaches the guard
  // page before DeepEntry can exit.
  Depth depth{home, 4 * kMinimumFiberStackSize, 0};
  Fiber* fiber = CreateFiber(kMinimumFiberStackSize, &DeepEntry, &depth);
  SwitchToFiber(fiber);
}

TEST(FiberDeathTest, OverflowHitsTheGuardPage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(OverflowOnAFiber(), "");
}

}  // namespace
}  // namespace platform
