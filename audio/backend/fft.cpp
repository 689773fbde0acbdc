#include "audio/backend/fft.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace mixer {

Fft::Fft(uint32_t size) : size_(size), reversed_(size), cos_(size), sin_(size) {
  assert(size >= 2 && (size & (size - 1)) == 0);
  uint32_t bits = 0;
  while ((1u << bits) < size) ++bits;
  for (uint32_t i = 0; i < size; ++i) {
    uint32_t r = 0;
    for (uint32_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
    reversed_[i] = r;
  }
  for (uint32_t half = 1; half < size; half <<= 1) {
    const double step = 3.14159265358979323846 / half;
    for (uint32_t k = 0; k < half; ++k) {
      cos_[half + k] = static_cast<float>(std::cos(step * k));
      sin_[half + k] = static_cast<float>(std::sin(step * k));
    }
  }
}

void Fft::Transform(float* re, float* im, float sign) const {
  for (uint32_t i = 0; i < size_; ++i) {
    const uint32_t j = reversed_[i];
    if (j > i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  for (uint32_t half = 1; half < size_; half <<= 1) {
    const float* cosines = cos_.data() + half;
    const float* sines = sin_.data() + half;
    for (uint32_t start = 0; start < size_; start += half * 2) {
      for (uint32_t k = 0; k < half; ++k) {
        const float wr = cosines[k];
        const float wi = sign * sines[k];
        const uint32_t a = start + k;
        const uint32_t b = a + half;
        const float tr = re[b] * wr - im[b] * wi;
        const float ti = re[b] * wi + im[b] * wr;
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

}  // namespace mixer
