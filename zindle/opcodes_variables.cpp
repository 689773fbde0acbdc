// Variables, arithmetic and the conditions on variables. Comparisons are of
// unsigned 16-bit values; a condition that fails adds its jump offset.
#include "zindle/opcode_handlers.h"
#include "zindle/scripts.h"

namespace zindle {

namespace {

// Refers to whichever variable was last chosen as the result, so a result fetch must come first.
// Being a reference, it serves for both reading and writing.
uint16_t& resultVariable() { return zs().scripts.vars[zs().scripts.resultVar]; }

// var, W1, then the jump: continue when holds, else jump.
template <typename Compare>
void compareAndJump(Compare holds) {
  const uint16_t a = ZindleFetchVar();
  const uint16_t b = ZindleFetchWordOrVar(0x80);
  // The offset is read before the test, so that when the condition holds the script goes on after
  // it.
  const int16_t jump = ZindleFetchJump();
  if (!holds(a, b)) ZindleJump(jump);
}

// Eight steps of the 16-bit shift register; each feeds bit 15 XOR bit 6 in at
// bit 0 and the bit shifted out of bit 15 into the result.
uint8_t nextRandomByte() {
  // The register is changed in place, so each call carries on from the last. From 0x8000 the eight
  // steps return 0x80 and leave 0x0081. A register of 0 stays 0 and gives only zeros.
  uint16_t& r = zs().scripts.random;
  uint8_t result = 0;
  for (int i = 0; i < 8; ++i) {
    const uint16_t out = (r >> 15) & 1;
    const uint16_t in = static_cast<uint16_t>(out ^ ((r >> 6) & 1));
    r = static_cast<uint16_t>((r << 1) | in);
    result = static_cast<uint8_t>((result << 1) | out);
  }
  return result;
}

}  // namespace

void opSetWord() {
  ZindleFetchResultVar();
  ZindleSetResult(ZindleFetchWordOrVar(0x80));
}

void opSetByte() {
  ZindleFetchResultVar();
  ZindleSetResult(ZindleFetchByteOrVar(0x80));
}

void opSetIndirect() {
  ZindleFetchIndirectResultVar();
  ZindleSetResult(ZindleFetchWordOrVar(0x80));
}

void opAdd() {
  ZindleFetchResultVar();
  const uint16_t value = ZindleFetchWordOrVar(0x80);
  // Sums wrap at 16 bits, so 65535 plus 2 gives 1.
  resultVariable() = static_cast<uint16_t>(resultVariable() + value);
}

void opSubtract() {
  ZindleFetchResultVar();
  const uint16_t value = ZindleFetchWordOrVar(0x80);
  // Going below zero wraps as well: 3 less 5 gives 65534, which the comparisons then treat as a
  // large number.
  resultVariable() = static_cast<uint16_t>(resultVariable() - value);
}

void opAddIndirect() {
  ZindleFetchIndirectResultVar();
  const uint16_t value = ZindleFetchWordOrVar(0x80);
  resultVariable() = static_cast<uint16_t>(resultVariable() + value);
}

void opSubtractIndirect() {
  ZindleFetchIndirectResultVar();
  const uint16_t value = ZindleFetchWordOrVar(0x80);
  resultVariable() = static_cast<uint16_t>(resultVariable() - value);
}

void opIncrement() {
  ZindleFetchResultVar();
  resultVariable() = static_cast<uint16_t>(resultVariable() + 1);
}

void opDecrement() {
  ZindleFetchResultVar();
  resultVariable() = static_cast<uint16_t>(resultVariable() - 1);
}

// Fills consecutive variables from values in the script. The top bit of the opcode selects words,
// low byte first, over single bytes. A count of 0 stores nothing.
void opSetMany() {
  ZindleState& s = zs();
  ZindleFetchResultVar();
  const uint8_t first = s.scripts.resultVar;
  const int count = ZindleFetchByte();
  const bool words = s.scripts.opcode & 0x80;
  for (int i = 0; i < count; ++i) {
    uint16_t value = ZindleFetchByte();
    if (words) value = static_cast<uint16_t>(value | (ZindleFetchByte() << 8));
    // The index wraps after 255, so three values starting at 254 go to variables 254, 255 and 0.
    s.scripts.vars[(first + i) & 0xFF] = value;
  }
}

void opSetBitVar() {
  const uint8_t lo = ZindleFetchByte();
  const uint8_t hi = ZindleFetchByte();
  const uint16_t offset = ZindleFetchByteOrVar(0x80);
  const uint16_t value = ZindleFetchByteOrVar(0x40);
  // The bit number is a 16-bit base plus an offset, which lets a script index a run of bits: bytes
  // 0x10 and 0x02 with offset 5 name bit 0x215. Any non-zero value sets the bit.
  ZindleSetBitVar(static_cast<uint16_t>(lo + 256 * hi + offset), value != 0);
}

// Builds the bit number just as opSetBitVar does, so the same operands reach the same bit. The
// result variable comes first in the script and must be read first.
void opGetBitVar() {
  ZindleFetchResultVar();
  const uint8_t lo = ZindleFetchByte();
  const uint8_t hi = ZindleFetchByte();
  const uint16_t offset = ZindleFetchByteOrVar(0x80);
  ZindleSetResult(ZindleGetBitVar(static_cast<uint16_t>(lo + 256 * hi + offset)) ? 1 : 0);
}

void opRandom() {
  ZindleFetchResultVar();
  const uint16_t range = ZindleFetchByteOrVar(0x80);
  // Scales a random byte to 0 up to and including the range. With a range of 5, byte 0 gives 0 and
  // byte 255 gives 1530 / 256, which is 5. The unsigned constant keeps the product from being cut
  // to 16 bits.
  ZindleSetResult(static_cast<uint16_t>((nextRandomByte() * (range + 1u)) / 256u));
}

void opIfEqual() { compareAndJump([](uint16_t a, uint16_t b) { return a == b; }); }
void opIfNotEqual() { compareAndJump([](uint16_t a, uint16_t b) { return a != b; }); }
void opIfLess() { compareAndJump([](uint16_t a, uint16_t b) { return a < b; }); }
void opIfLessOrEqual() { compareAndJump([](uint16_t a, uint16_t b) { return a <= b; }); }
void opIfGreater() { compareAndJump([](uint16_t a, uint16_t b) { return a > b; }); }
void opIfGreaterOrEqual() { compareAndJump([](uint16_t a, uint16_t b) { return a >= b; }); }

void opIfZero() {
  const uint16_t a = ZindleFetchVar();
  const int16_t jump = ZindleFetchJump();
  // The jump is taken when the condition fails, so a zero value goes on to the next opcode.
  if (a != 0) ZindleJump(jump);
}

void opIfNotZero() {
  const uint16_t a = ZindleFetchVar();
  const int16_t jump = ZindleFetchJump();
  if (a == 0) ZindleJump(jump);
}

}  // namespace zindle
