#include "zindle/tone_generator.h"

#include <gtest/gtest.h>

#include <vector>

#include "zindle/zindle_state.h"

namespace {

using zindle::zs;

// Voice 0 at this divisor and full loudness, the others silent, queued n times.
void queueVoice0(uint16_t divisor, int n) {
  zindle::ZindleResetRecord();
  zindle::SequencerState& q = zindle::ZindleCreateState().sequencer;
  q.divisors[0] = divisor;
  q.attenuation[0] = 0;
  for (int k = 1; k < 4; ++k) q.attenuation[k] = 15;
  for (int i = 0; i < n; ++i) zindle::ZindleQueueToneSnapshot();
}

std::vector<int8_t> pull(uint32_t count) {
  std::vector<int8_t> samples(count, 99);
  zindle::ZindleFillAudio(samples.data(), count);
  return samples;
}

// Snapshots a stopped stream left in the ring (nothing took them) are not the
// next stream's: a stream starts from an empty ring.
TEST(ZindleToneGenerator, AStreamStartsFromAnEmptyRing) {
  queueVoice0(0, 0);
  ASSERT_TRUE(zindle::ZindleStartToneStream());
  queueVoice0(200, 300);
  ASSERT_EQ(zindle::ZindleToneQueued(), 300);
  zindle::ZindleStopToneStream();
  EXPECT_EQ(zindle::ZindleToneQueued(), 300) << "stopping leaves the ring to the next start";
  ASSERT_TRUE(zindle::ZindleStartToneStream());
  EXPECT_EQ(zindle::ZindleToneQueued(), 0);
  queueVoice0(200, 5);
  EXPECT_TRUE(zindle::ZindleStartToneStream()) << "a running stream keeps its ring";
  EXPECT_EQ(zindle::ZindleToneQueued(), 5);
  zindle::ZindleStopToneStream();
  zindle::ZindleResetTone();
}

TEST(ZindleToneGenerator, AVoicePlaysASquareWaveOfItsHalfPeriod) {
  zindle::ZindleResetTone(48000);
  queueVoice0(100, 20);  // 111843 / 100 = 1118 Hz: a half-period of 48000 / 2236 = 21.47 samples
  const std::vector<int8_t> s = pull(2000);
  int toggles = 0;
  size_t runStart = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    ASSERT_TRUE(s[i] == 0 || s[i] == 31) << "sample " << i << " is " << int(s[i]);
    if (s[i] == s[i - 1]) continue;
    ++toggles;
    if (runStart != 0) {
      const size_t run = i - runStart;
      EXPECT_TRUE(run == 21 || run == 22) << "a run of " << run << " samples";
    }
    runStart = i;
  }
  EXPECT_EQ(toggles, 93);  // 2000 / 21.47, the first toggle after 22 samples
}

TEST(ZindleToneGenerator, ADivisorOfZeroIsSilentAndNothingQueuedFillsZeros) {
  zindle::ZindleResetTone(48000);
  for (int8_t v : pull(300)) ASSERT_EQ(v, 0);
  queueVoice0(0, 10);
  for (int8_t v : pull(1000)) ASSERT_EQ(v, 0);
}

TEST(ZindleToneGenerator, TheRateEstimateFollowsTheStream) {
  zindle::ZindleResetTone(48000);
  queueVoice0(100, 1);
  pull(1000);  // needs five snapshots: an underrun
  EXPECT_EQ(zindle::ZindleToneRate(), 48001u);
  zindle::ZindleResetTone(48000);
  queueVoice0(100, 400);
  pull(100);  // one snapshot used, 399 wait
  EXPECT_EQ(zindle::ZindleToneQueued(), 399);
  EXPECT_EQ(zindle::ZindleToneRate(), 47999u);
  zindle::ZindleResetTone(48000);
  queueVoice0(100, 1100);
  EXPECT_EQ(zindle::ZindleToneQueued(), 1024) << "at most 1,024 snapshots wait";
}

}  // namespace
