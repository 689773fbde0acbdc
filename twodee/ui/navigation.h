#pragma once
// The pad bits that navigation and the controls read, and how a control's
// input and block masks select and forbid them.

#include <cstdint>

namespace TwoDee::UI {

// Basic bits (read with the default input mask 1).
enum PadBit : uint32_t {
  kPadUp = 0,
  kPadRight = 1,
  kPadDown = 2,
  kPadLeft = 3,
  kPadActivate = 4,
};

// Input mask values other than 1 read the three groups below; each of these
// bits in the mask leaves one group out.
enum NavigationInputMask : int32_t {
  kInputBasic = 1,
  kInputSkipGroupA = 2,  // bits 24-27
  kInputSkipGroupB = 4,  // bits 28-31
  kInputSkipGroupC = 8,  // bits 16, 19-21
};

// Block mask bits (the default 1 blocks nothing).
enum NavigationBlockMask : int32_t {
  kBlockLeft = 2,
  kBlockUp = 4,
  kBlockDown = 8,
  kBlockRight = 16,
};

struct PadDirections {
  bool up = false;
  bool right = false;
  bool down = false;
  bool left = false;
};

constexpr bool IsPadBitSet(uint32_t buttons, uint32_t bit) { return ((buttons >> bit) & 1u) != 0; }

// The four directions of a button set as a control with this input mask reads them.
PadDirections ReadPadDirections(uint32_t buttons, int32_t inputMask);

}  // namespace TwoDee::UI
