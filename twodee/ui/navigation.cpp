/*
 * Turns a 32-bit pad button set into four directions, reading either the basic bits or the groups
 * that the input mask leaves in. Groups are ORed together, so opposite directions can be set at
 * once.
 */
#include "twodee/ui/navigation.h"

namespace TwoDee::UI {
namespace {

struct DirectionBits {
  uint32_t up, right, down, left;
};

constexpr DirectionBits kGroupA{24, 25, 26, 27};
constexpr DirectionBits kGroupB{28, 29, 30, 31};
constexpr DirectionBits kGroupC{16, 20, 21, 19};

void AddGroup(PadDirections& d, uint32_t buttons, const DirectionBits& bits) {
  d.up = d.up || IsPadBitSet(buttons, bits.up);
  d.right = d.right || IsPadBitSet(buttons, bits.right);
  d.down = d.down || IsPadBitSet(buttons, bits.down);
  d.left = d.left || IsPadBitSet(buttons, bits.left);
}

}  // namespace

PadDirections ReadPadDirections(uint32_t buttons, int32_t inputMask) {
  PadDirections d;
  // Tests for equality, not for the bit: mask 3 reads groups B and C and no basic bits.
  if (inputMask == kInputBasic) {
    AddGroup(d, buttons, DirectionBits{kPadUp, kPadRight, kPadDown, kPadLeft});
    return d;
  }
  if (!(inputMask & kInputSkipGroupA)) AddGroup(d, buttons, kGroupA);
  if (!(inputMask & kInputSkipGroupB)) AddGroup(d, buttons, kGroupB);
  if (!(inputMask & kInputSkipGroupC)) AddGroup(d, buttons, kGroupC);
  return d;
}

}  // namespace TwoDee::UI
