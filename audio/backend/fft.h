#pragma once
// Complex FFT of one fixed power-of-two size on split real and imaginary
// arrays, with every table computed once.
//
// The transform runs in radix-4 passes (one radix-2 pass first when the size
// is an odd power of two). The forward pass decimates in frequency and leaves
// the spectrum in digit-reversed order; the inverse decimates in time and takes
// that order back to natural order. A caller that works on the spectrum bin by
// bin (the pitch shifter) reads and writes it through Slot() and never pays
// for a reordering pass. Forward and Inverse are the same transforms in natural
// order on both sides. Forward uses e^(-i...); inverses are unnormalised (the
// caller scales by 1 / size).

#include <cstdint>
#include <vector>

namespace mixer {

class Fft {
 public:
  explicit Fft(uint32_t size);  // a power of two, at least 2
  uint32_t Size() const { return size_; }

  // Natural order in, digit-reversed order out: bin k lands at Slot(k).
  void ForwardToSlots(float* re, float* im) const;
  // Digit-reversed order in (bin k at Slot(k)), natural order out.
  void InverseFromSlots(float* re, float* im) const;
  uint32_t Slot(uint32_t bin) const { return slot_[bin]; }
  const uint32_t* Slots() const { return slot_.data(); }

  // Natural order on both sides (through a scratch copy).
  void Forward(float* re, float* im);
  void Inverse(float* re, float* im);

 private:
  struct Pass {
    uint32_t span;     // length of the blocks the pass combines
    uint32_t radix;    // 2 or 4
    uint32_t twiddle;  // offset of the pass's twiddles in cos_/sin_ (3 rows of span / 4 for radix 4)
  };

  uint32_t size_;
  std::vector<Pass> passes_;  // in forward order
  std::vector<uint32_t> slot_;
  std::vector<float> cos_;
  std::vector<float> sin_;
  std::vector<float> scratchRe_, scratchIm_;
};

}  // namespace mixer
