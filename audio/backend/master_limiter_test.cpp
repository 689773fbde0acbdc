// The master bus's limiter alone: frames under the ceiling pass untouched,
// the look-ahead late; a loud frame sets one gain for both sides, reached in
// a straight glide before that frame goes out, which holds, then returns to
// exactly 1. Nothing goes out at or past the ceiling, below full scale.
#include "audio/backend/master_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace mixer {
namespace {

constexpr uint32_t kLate = MasterLimiter::kLookAheadFrames;
constexpr float kCeiling = MasterLimiter::kCeiling;

static_assert(kCeiling < 0.999f, "the output stays below full scale");

// `frames` stereo frames of `left`, `right` for frame k.
template <typename Left, typename Right>
std::vector<float> Frames(uint32_t frames, Left left, Right right) {
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  for (uint32_t k = 0; k < frames; ++k) {
    out[k * 2] = left(k);
    out[k * 2 + 1] = right(k);
  }
  return out;
}

// Runs the frames through the limiter in blocks of `block` frames.
void ProcessInBlocks(MasterLimiter* limiter, std::vector<float>* frames, uint32_t block) {
  const uint32_t count = static_cast<uint32_t>(frames->size() / 2);
  for (uint32_t at = 0; at < count; at += block) limiter->Process(frames->data() + at * 2, std::min(block, count - at));
}

TEST(MasterLimiterTest, MaterialUnderTheCeilingPassesBitForBitTheLookAheadLate) {
  const std::vector<float> in = Frames(
      1000, [](uint32_t k) { return k % 100 == 0 ? kCeiling : kCeiling * std::sin(0.1f * static_cast<float>(k)); },
      [](uint32_t k) { return k % 100 == 1 ? -kCeiling : -0.3f * std::cos(0.37f * static_cast<float>(k)); });
  for (const uint32_t block : {1u, 7u, 1000u}) {
    MasterLimiter limiter;
    std::vector<float> out = in;
    out.resize(in.size() + kLate * 2, 0.0f);
    ProcessInBlocks(&limiter, &out, block);
    for (uint32_t k = 0; k < kLate * 2; ++k) ASSERT_EQ(out[k], 0.0f) << "block " << block << ", sample " << k;
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[kLate * 2 + i], in[i]) << "block " << block << ", sample " << i;
    EXPECT_EQ(limiter.Gain(), 1.0f);
  }
}

// Run in blocks of one frame, of a few and of many: the blocks with nothing
// to limit pass through the delay line in one piece.
TEST(MasterLimiterTest, ALoudFrameGlidesTheGainDownFirstThenHoldsAndReleasesToExactlyOne) {
  // Quiet frames, one loud frame at `loud`, quiet frames for the hold and a second.
  constexpr uint32_t loud = 3 * kLate;
  const uint32_t frames = loud + 1 + MasterLimiter::kHoldFrames + 48000 + kLate;
  for (const uint32_t block : {1u, 7u, 256u}) {
    SCOPED_TRACE(block);
    MasterLimiter limiter;
    std::vector<float> out =
        Frames(frames, [&](uint32_t k) { return k == loud ? 2.0f : 0.5f; }, [](uint32_t) { return 0.5f; });
    ProcessInBlocks(&limiter, &out, block);
    const auto left = [&](uint32_t k) { return out[(k + kLate) * 2]; };  // what frame k of the input became

    for (uint32_t k = 0; k < loud - kLate; ++k) ASSERT_EQ(left(k), 0.5f) << "frame " << k << " is further back";
    // The glide: the gain falls by the same step each frame, to the loud frame's.
    const float step = (0.5f - kCeiling / 4.0f) / static_cast<float>(kLate + 1);
    for (uint32_t k = loud - kLate; k < loud; ++k) {
      EXPECT_NEAR(left(k), 0.5f - step * static_cast<float>(k - (loud - kLate) + 1), 1e-6f) << "frame " << k;
    }
    EXPECT_FLOAT_EQ(left(loud), kCeiling);
    EXPECT_FLOAT_EQ(out[(loud + kLate) * 2 + 1], kCeiling / 4.0f) << "the quiet side keeps its share of the image";

    for (uint32_t k = loud + 1; k <= loud + MasterLimiter::kHoldFrames; ++k) {
      ASSERT_FLOAT_EQ(left(k), kCeiling / 4.0f) << "frame " << k << ": the gain holds";
    }
    const uint32_t released = loud + MasterLimiter::kHoldFrames + 1;
    EXPECT_GT(left(released), kCeiling / 4.0f) << "then it returns";
    EXPECT_LT(left(released), 0.5f);
    for (uint32_t k = released; k + 1 < frames - kLate; ++k) {
      ASSERT_GE(left(k + 1), left(k)) << "frame " << k << ": the return is smooth";
    }
    EXPECT_EQ(left(frames - kLate - 1), 0.5f);
    EXPECT_EQ(limiter.Gain(), 1.0f);
  }
}

// After the hold the cut shrinks with a time constant of 0.1 s: 4,800 frames
// at 48 kHz leave about 1/e of it.
TEST(MasterLimiterTest, TheGainReturnsWithATimeConstantOfATenthOfASecond) {
  MasterLimiter limiter;
  std::vector<float> frames = Frames(
      1 + kLate, [](uint32_t k) { return k == 0 ? 2.0f : 0.1f; }, [](uint32_t k) { return k == 0 ? 2.0f : 0.1f; });
  limiter.Process(frames.data(), 1 + kLate);
  ASSERT_FLOAT_EQ(limiter.Gain(), kCeiling / 2.0f) << "the loud frame went out last";
  std::vector<float> quiet(2 * (480 + 4800), 0.1f);
  limiter.Process(quiet.data(), 480 + 4800);
  const float cut = 1.0f - limiter.Gain();
  const float first = 1.0f - kCeiling / 2.0f;
  EXPECT_GT(cut, first * 0.35f);
  EXPECT_LT(cut, first * 0.39f);
}

// A burst at full scale straight out of silence: the look-ahead has the gain
// down before its first frame goes out, so the burst comes out as it went in,
// only scaled (the right side, half as loud, by the same gain), the gain
// moving in small steps and nothing clamped flat at the ceiling.
TEST(MasterLimiterTest, AFullScaleBurstFromSilenceIsScaledNotClipped) {
  constexpr uint32_t kSilence = 1000, kBurst = 4800;
  const struct {
    const char* name;
    float (*wave)(uint32_t k);  // k from the burst's first frame
  } cases[] = {
      {"square, 1 kHz", [](uint32_t k) { return (k / 24) % 2 == 0 ? 1.0f : -1.0f; }},
      {"sine, 1 kHz, from its peak", [](uint32_t k) { return std::cos(2.0f * 3.14159265f * k / 48.0f); }},
      {"sine, 100 Hz", [](uint32_t k) { return std::sin(2.0f * 3.14159265f * k / 480.0f); }},
  };
  for (const auto& c : cases) {
    const auto x = [&](uint32_t k) { return k < kSilence || k >= kSilence + kBurst ? 0.0f : c.wave(k - kSilence); };
    MasterLimiter limiter;
    std::vector<float> out = Frames(kSilence + kBurst + kLate, x, [&](uint32_t k) { return 0.5f * x(k); });
    ProcessInBlocks(&limiter, &out, 1024);
    float loudest = 0.0f, lastGain = -1.0f, biggestStep = 0.0f;
    for (uint32_t k = kSilence; k < kSilence + kBurst; ++k) {
      const float left = out[(k + kLate) * 2], right = out[(k + kLate) * 2 + 1];
      loudest = std::max(loudest, std::fabs(left));
      ASSERT_EQ(right, 0.5f * left) << c.name << ", frame " << k;
      if (std::fabs(x(k)) < 0.1f) continue;
      const float gain = left / x(k);
      if (lastGain >= 0.0f) biggestStep = std::max(biggestStep, std::fabs(gain - lastGain));
      lastGain = gain;
    }
    EXPECT_LE(loudest, kCeiling) << c.name;
    EXPECT_GT(loudest, kCeiling - 1e-4f) << c.name << ": the burst still reaches the ceiling";
    EXPECT_FLOAT_EQ(std::fabs(out[(kSilence + kLate) * 2]), kCeiling * std::fabs(x(kSilence)))
        << c.name << ": the first frame";
    EXPECT_LT(biggestStep, 1e-3f) << c.name << ": the gain jumps";
  }
}

}  // namespace
}  // namespace mixer
