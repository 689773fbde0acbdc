#pragma once
// Reversal of the byte order of a value already in a register. Reading from
// bytes in a named order is byte_order.h's job; these turn a loaded value around.

#include <cstdint>

namespace qon {

constexpr uint16_t ByteSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

}  // namespace qon
