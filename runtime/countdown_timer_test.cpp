/*
 * Drives timers with a hand-set clock so that each expected value is exact, then runs one timer on
 * the real process clock.
 */
#include "runtime/countdown_timer.h"

#include <gtest/gtest.h>

namespace qon {
namespace {

uint32_t g_nowMs = 0;
uint32_t TestClock() { return g_nowMs; }

class CountdownTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nowMs = 10000;
    CountdownTimer::SetClockForTesting(&TestClock);
  }
  // The replacement is shared by all timers, so leaving it in place would freeze the clock for
  // later tests.
  void TearDown() override { CountdownTimer::SetClockForTesting(nullptr); }
};

TEST_F(CountdownTimerTest, NewTimerIsInactiveAndExpired) {
  CountdownTimer timer;
  EXPECT_FALSE(timer.IsActive());
  // The deadline is 0 and the clock stands at 10000, so the comparison holds without a start.
  EXPECT_TRUE(timer.IsExpired());
  EXPECT_EQ(timer.GetRemainingMs(), 0);
  EXPECT_EQ(timer.GetFraction(), 0.0f);
}

TEST_F(CountdownTimerTest, HalfwayThroughASpan) {
  CountdownTimer timer;
  EXPECT_EQ(timer.Start(500), 10500u);
  EXPECT_FLOAT_EQ(timer.GetFraction(), 1.0f);
  g_nowMs += 250;
  EXPECT_EQ(timer.GetRemainingMs(), 250);
  EXPECT_FLOAT_EQ(timer.GetFraction(), 0.5f);
  EXPECT_FALSE(timer.IsExpired());
  EXPECT_TRUE(timer.IsActive());
}

TEST_F(CountdownTimerTest, ZeroSpanExpiresAtOnce) {
  CountdownTimer timer;
  timer.Start(0);
  // The deadline equals the current time, and equality already counts as expired.
  EXPECT_TRUE(timer.IsExpired());
  EXPECT_EQ(timer.GetRemainingMs(), 0);
  EXPECT_EQ(timer.GetFraction(), 0.0f);
}

TEST_F(CountdownTimerTest, AfterTheDeadlineAndAfterClear) {
  CountdownTimer timer;
  timer.Start(100);
  g_nowMs += 130;
  EXPECT_TRUE(timer.IsExpired());
  EXPECT_TRUE(timer.IsActive());
  EXPECT_EQ(timer.GetRemainingMs(), -30);
  // The remainder of -30 is read as 4294967266 and divided by 100.
  EXPECT_GT(timer.GetFraction(), 1.0f);  // the unsigned reading of a negative remainder
  timer.Clear();
  EXPECT_FALSE(timer.IsActive());
  EXPECT_TRUE(timer.IsExpired());
}

TEST(CountdownTimerRealClock, RunsOnTheProcessClock) {
  CountdownTimer timer;
  timer.Start(60000);
  EXPECT_FALSE(timer.IsExpired());
  // Allows up to a second to pass between the start and this check on a slow machine.
  EXPECT_GT(timer.GetRemainingMs(), 59000);
}

}  // namespace
}  // namespace qon
