#include "runtime/stopwatch.h"

#include <gtest/gtest.h>

#include <thread>

namespace qon {
namespace {

TEST(Stopwatch, ManualModeReadsOnlyWhatWasAdvanced) {
  Stopwatch watch(Stopwatch::kManual);
  EXPECT_EQ(watch.GetElapsedSeconds(), 0.0);
  watch.Advance(0.5);
  watch.Advance(0.5);
  EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), 1.0);
  watch.Restart();
  EXPECT_EQ(watch.GetElapsedSeconds(), 0.0);
}

TEST(Stopwatch, AdvanceInRealTimeModeChangesNothing) {
  Stopwatch watch(Stopwatch::kRealTime);
  watch.Advance(100.0);
  EXPECT_LT(watch.GetElapsedSeconds(), 50.0);
}

TEST(Stopwatch, UnknownModeReadsZero) {
  Stopwatch watch(7);
  EXPECT_EQ(watch.GetElapsedSeconds(), 0.0);
}

TEST(Stopwatch, SwitchingModesCarriesElapsedTimeBothWays) {
  Stopwatch watch(Stopwatch::kRealTime);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  watch.SetMode(Stopwatch::kManual);
  const double frozen = watch.GetElapsedSeconds();
  EXPECT_GE(frozen, 0.015);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(watch.GetElapsedSeconds(), frozen);  // frozen: grows only through Advance
  watch.Advance(1.0);
  EXPECT_DOUBLE_EQ(watch.GetElapsedSeconds(), frozen + 1.0);
  watch.SetMode(Stopwatch::kRealTime);
  EXPECT_GE(watch.GetElapsedSeconds(), frozen + 1.0 - 1e-6);  // continues from the frozen value
  EXPECT_LT(watch.GetElapsedSeconds(), frozen + 30.0);
}

TEST(ProcessClock, IsMonotonicAndCountsRealTime) {
  // Another test in the same process may have made the first call already, so
  // only the growth is checked here; the zero start is seen by the first caller.
  const double first = GetElapsedProcessSeconds();
  EXPECT_GE(first, 0.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double second = GetElapsedProcessSeconds();
  EXPECT_GE(second - first, 0.015);
  EXPECT_LT(second - first, 30.0);
}

}  // namespace
}  // namespace qon
