#include "runtime/hash_name.h"

#include <array>
#include <cstring>

#include "runtime/byte_order.h"

namespace qon {
namespace {

// Slicing-by-16: table[0] is the standard byte table; table[k][b] is the CRC of
// byte b followed by k zero bytes, so sixteen bytes are folded in one step.
using CrcTables = std::array<std::array<uint32_t, 256>, 16>;

constexpr CrcTables MakeTables() {
  CrcTables t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t c = b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][b] = c;
  }
  for (uint32_t b = 0; b < 256; ++b) {
    for (int k = 1; k < 16; ++k) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
  }
  return t;
}

constexpr CrcTables kTables = MakeTables();

constexpr uint64_t kFoldMask = 0xDFDFDFDFDFDFDFDFull;
constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

inline uint32_t StepByte(uint32_t crc, uint8_t byte) {
  return kTables[0][(crc ^ (byte & 0xDF)) & 0xFF] ^ (crc >> 8);
}

// Sixteen already folded bytes (as two little-endian words) into the CRC.
inline uint32_t StepBlock(uint32_t crc, uint64_t first, uint64_t second) {
  const uint32_t a = static_cast<uint32_t>(first) ^ crc;
  const uint32_t b = static_cast<uint32_t>(first >> 32);
  const uint32_t c = static_cast<uint32_t>(second);
  const uint32_t d = static_cast<uint32_t>(second >> 32);
  return kTables[15][a & 0xFF] ^ kTables[14][(a >> 8) & 0xFF] ^ kTables[13][(a >> 16) & 0xFF] ^
         kTables[12][a >> 24] ^ kTables[11][b & 0xFF] ^ kTables[10][(b >> 8) & 0xFF] ^
         kTables[9][(b >> 16) & 0xFF] ^ kTables[8][b >> 24] ^ kTables[7][c & 0xFF] ^
         kTables[6][(c >> 8) & 0xFF] ^ kTables[5][(c >> 16) & 0xFF] ^ kTables[4][c >> 24] ^
         kTables[3][d & 0xFF] ^ kTables[2][(d >> 8) & 0xFF] ^ kTables[1][(d >> 16) & 0xFF] ^
         kTables[0][d >> 24];
}

// Replaces every '\' byte of the word with '/', exactly (no false matches).
inline uint64_t BackslashToSlash(uint64_t word) {
  const uint64_t diff = word ^ 0x5C5C5C5C5C5C5C5Cull;
  const uint64_t nonzero = ((diff & kLowBits) + kLowBits) | diff;
  const uint64_t hits = ~nonzero & ~kLowBits;      // high bit of each '\' byte
  const uint64_t mask = (hits >> 7) * 0xFF;        // whole '\' bytes
  return (word & ~mask) | (0x2F2F2F2F2F2F2F2Full & mask);
}

}  // namespace

uint32_t HashNameBytes(const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint32_t crc = 0;
  for (; count >= 16; count -= 16, p += 16) {
    crc = StepBlock(crc, LoadLE64(p) & kFoldMask, LoadLE64(p + 8) & kFoldMask);
  }
  for (; count > 0; --count, ++p) crc = StepByte(crc, *p);
  return crc;
}

uint32_t HashName(const char* text) {
  if (text == nullptr) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  size_t count = std::strlen(text);
  uint32_t crc = 0;
  for (; count >= 16; count -= 16, p += 16) {
    crc = StepBlock(crc, BackslashToSlash(LoadLE64(p)) & kFoldMask, BackslashToSlash(LoadLE64(p + 8)) & kFoldMask);
  }
  for (; count > 0; --count, ++p) crc = StepByte(crc, *p == '\\' ? '/' : *p);
  return crc;
}

}  // namespace qon
