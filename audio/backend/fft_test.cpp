// The FFT against a direct DFT in double precision, for sizes that take every
// pass layout (radix-4 only, a radix-2 pass first, the plain last passes).
#include "audio/backend/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace mixer {
namespace {

struct Signal {
  std::vector<float> re, im;
};

Signal noise(uint32_t size, uint32_t seed) {
  Signal s{std::vector<float>(size), std::vector<float>(size)};
  for (uint32_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    s.re[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    seed = seed * 1664525u + 1013904223u;
    s.im[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  return s;
}

// Bin k of the DFT with e^(-2 pi i k t / size), in double.
void directBin(const Signal& s, uint32_t k, double* re, double* im) {
  const uint32_t size = static_cast<uint32_t>(s.re.size());
  *re = 0;
  *im = 0;
  for (uint32_t t = 0; t < size; ++t) {
    const double angle = -2.0 * 3.14159265358979323846 * static_cast<double>((uint64_t{k} * t) % size) / size;
    *re += s.re[t] * std::cos(angle) - s.im[t] * std::sin(angle);
    *im += s.re[t] * std::sin(angle) + s.im[t] * std::cos(angle);
  }
}

TEST(Fft, ForwardMatchesTheDirectDft) {
  for (uint32_t size : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 512u, 1024u, 4096u, 8192u}) {
    SCOPED_TRACE(size);
    Fft fft(size);
    const Signal input = noise(size, size);
    Signal out = input;
    fft.Forward(out.re.data(), out.im.data());
    // Every bin of the small sizes; a spread of bins (both ends, the middle, odd ones) of the large ones.
    std::vector<uint32_t> bins;
    for (uint32_t k = 0; k < size; k += size <= 1024 ? 1 : 97) bins.push_back(k);
    bins.push_back(size / 2);
    bins.push_back(size - 1);
    // Rounding grows with log2(size) and the signal's size; random errors stay near sqrt(size) x 1e-7.
    const double tolerance = 2e-7 * std::sqrt(static_cast<double>(size)) * std::log2(2.0 * size);
    for (uint32_t k : bins) {
      double re = 0;
      double im = 0;
      directBin(input, k, &re, &im);
      ASSERT_NEAR(out.re[k], re, tolerance) << "bin " << k;
      ASSERT_NEAR(out.im[k], im, tolerance) << "bin " << k;
    }
  }
}

TEST(Fft, SlotsHoldTheBinsAndTheInverseComesBack) {
  for (uint32_t size : {8u, 2048u, 4096u}) {
    SCOPED_TRACE(size);
    Fft fft(size);
    const Signal input = noise(size, 7 * size);
    Signal natural = input;
    fft.Forward(natural.re.data(), natural.im.data());
    Signal slots = input;
    fft.ForwardToSlots(slots.re.data(), slots.im.data());
    std::vector<bool> used(size, false);
    for (uint32_t k = 0; k < size; ++k) {
      const uint32_t slot = fft.Slot(k);
      ASSERT_LT(slot, size);
      ASSERT_FALSE(used[slot]) << "two bins in slot " << slot;
      used[slot] = true;
      ASSERT_EQ(slots.re[slot], natural.re[k]);
      ASSERT_EQ(slots.im[slot], natural.im[k]);
    }
    // Unnormalised inverses: size x the input, from the slots and from natural order.
    fft.InverseFromSlots(slots.re.data(), slots.im.data());
    fft.Inverse(natural.re.data(), natural.im.data());
    for (uint32_t t = 0; t < size; ++t) {
      ASSERT_NEAR(slots.re[t] / size, input.re[t], 1e-6) << t;
      ASSERT_NEAR(slots.im[t] / size, input.im[t], 1e-6) << t;
      ASSERT_EQ(natural.re[t], slots.re[t]) << t;
      ASSERT_EQ(natural.im[t], slots.im[t]) << t;
    }
  }
}

}  // namespace
}  // namespace mixer
