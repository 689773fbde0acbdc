// The phase vocoder on its own: stereo shares one transform without letting
// one side into the other, and the output does not depend on how the signal is
// cut into blocks.
#include "audio/backend/pitch_shifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace mixer {
namespace {

std::vector<float> tone(double hertz, uint32_t frames, float amplitude) {
  std::vector<float> out(frames);
  for (uint32_t i = 0; i < frames; ++i) out[i] = amplitude * static_cast<float>(std::sin(2 * 3.14159265358979 * hertz * i / 48000.0));
  return out;
}

std::vector<float> shift(std::vector<float> samples, int channels, float pitch, uint32_t block) {
  PitchShifter shifter;
  shifter.SetPitch(pitch);
  const uint32_t frames = static_cast<uint32_t>(samples.size()) / static_cast<uint32_t>(channels);
  for (uint32_t done = 0; done < frames; done += block) {
    shifter.Process(samples.data() + static_cast<size_t>(done) * channels, std::min(block, frames - done), channels);
  }
  return samples;
}

TEST(PitchShifter, StereoSidesStayApartAndMatchTheMonoPath) {
  const uint32_t frames = 24000;
  const std::vector<float> left = tone(440.0, frames, 0.5f);
  for (float pitch : {0.75f, 1.5f}) {
    SCOPED_TRACE(pitch);
    // Left carries the tone, right is silent; then the other way round.
    for (int side = 0; side < 2; ++side) {
      std::vector<float> stereo(frames * 2, 0.0f);
      for (uint32_t i = 0; i < frames; ++i) stereo[i * 2 + side] = left[i];
      const std::vector<float> shifted = shift(stereo, 2, pitch, 1024);
      const std::vector<float> mono = shift(left, 1, pitch, 1024);
      float peak = 0;
      for (uint32_t i = 0; i < frames; ++i) {
        ASSERT_NEAR(shifted[i * 2 + side], mono[i], 3e-4) << "side " << side << " frame " << i;
        ASSERT_NEAR(shifted[i * 2 + 1 - side], 0.0f, 1e-4) << "side " << side << " frame " << i;
        peak = std::max(peak, std::fabs(mono[i]));
      }
      EXPECT_GT(peak, 0.3f);  // the shifted tone is there
    }
  }
}

TEST(PitchShifter, BlockSizesDoNotChangeTheOutput) {
  std::vector<float> stereo(30000 * 2);
  const std::vector<float> a = tone(330.0, 30000, 0.4f);
  const std::vector<float> b = tone(523.0, 30000, 0.3f);
  for (uint32_t i = 0; i < 30000; ++i) {
    stereo[i * 2] = a[i];
    stereo[i * 2 + 1] = b[i];
  }
  const std::vector<float> whole = shift(stereo, 2, 1.25f, 30000);
  for (uint32_t block : {1u, 7u, 1024u, 3071u}) {
    const std::vector<float> cut = shift(stereo, 2, 1.25f, block);
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(cut[i], whole[i]) << "block " << block << " sample " << i;
  }
}

}  // namespace
}  // namespace mixer
