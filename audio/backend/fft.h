#pragma once
// In-place radix-2 complex FFT of one fixed power-of-two size, with its
// twiddle and bit-reversal tables computed once. Forward uses e^(-i...);
// Inverse is unnormalised (the caller scales).

#include <cstdint>
#include <vector>

namespace mixer {

class Fft {
 public:
  explicit Fft(uint32_t size);  // a power of two, at least 2
  uint32_t Size() const { return size_; }
  void Forward(float* re, float* im) const { Transform(re, im, -1.0f); }
  void Inverse(float* re, float* im) const { Transform(re, im, 1.0f); }

 private:
  void Transform(float* re, float* im, float sign) const;

  uint32_t size_;
  std::vector<uint32_t> reversed_;  // swap partner of each index
  // Twiddles of the stage that combines blocks of `half`: entries half .. 2 half - 1
  // hold cos and sin of 2 pi k / (2 half), k < half, so each stage reads them in a row.
  std::vector<float> cos_;
  std::vector<float> sin_;
};

}  // namespace mixer
