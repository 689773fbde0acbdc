/*
 * Runs the real timer thread against the clock, checking that ticks arrive, that they end with the
 * stop, and that null arguments are accepted.
 */
#include "game/shell/multimedia_timer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"

namespace {

// Atomic because the timer's thread raises it while the test reads it.
std::atomic<int> g_calls{0};
void CountCall() { g_calls.fetch_add(1); }

TEST(MultimediaTimer, DrivesTheCallbackUntilStopped) {
  g_calls = 0;
  void* handle = StartMultimediaTimer(0, &CountCall);
  ASSERT_NE(handle, nullptr);
  for (int i = 0; i < 20000 && g_calls.load() < 3; ++i) platform::SleepMilliseconds(1);
  EXPECT_GE(g_calls.load(), 3);
  StopMultimediaTimer(handle);
  const int atStop = g_calls.load();
  // Five periods of 3 ms, enough for a surviving timer to show itself.
  platform::SleepMilliseconds(15);
  EXPECT_EQ(g_calls.load(), atStop);
}

TEST(MultimediaTimer, NullHandleAndNullCallbackAreHarmless) {
  StopMultimediaTimer(nullptr);
  void* handle = StartMultimediaTimer(0, nullptr);  // ticks call nothing
  ASSERT_NE(handle, nullptr);
  platform::SleepMilliseconds(5);
  StopMultimediaTimer(handle);
}

}  // namespace
