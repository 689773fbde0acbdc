#pragma once
// ButtonSet: 32 input buttons in one word; bit n is button n (the meaning of
// each bit is listed in input_state.h). Bit numbers wrap at 32.

#include <cstdint>

class ButtonSet {
 public:
  ButtonSet() = default;
  explicit ButtonSet(uint32_t bits) : bits_(bits) {}

  bool IsSet(uint32_t bit) const { return ((bits_ >> (bit & 31)) & 1u) != 0; }
  void Set(uint32_t bit, bool on) {
    const uint32_t mask = 1u << (bit & 31);
    bits_ = on ? (bits_ | mask) : (bits_ & ~mask);
  }
  void Clear() { bits_ = 0; }
  uint32_t GetBits() const { return bits_; }

 private:
  uint32_t bits_ = 0;
};
