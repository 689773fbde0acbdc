/*
 * Assembles integers from single bytes with shifts and takes them apart the same way, so the
 * result depends neither on the processor's byte order nor on the address being aligned. The
 * 64-bit and float versions are built on the 32-bit ones. Callers must supply as many bytes as the
 * width needs, as there is no length check.
 */
#pragma once
// Reading and writing fixed-width integers at any alignment in a named byte order.
// Every file format of the program goes through these: no struct is ever laid
// over file bytes.

#include <cstdint>
#include <cstring>

namespace qon {

inline uint16_t LoadLE16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t LoadLE32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Each byte is widened before its shift: a plain byte promotes to signed int, and 0x80 or more
  // shifted by 24 would reach the sign bit.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
         (static_cast<uint32_t>(b[3]) << 24);
}
inline uint64_t LoadLE64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // The low half comes first in memory, the high half four bytes later.
  return static_cast<uint64_t>(LoadLE32(b)) | (static_cast<uint64_t>(LoadLE32(b + 4)) << 32);
}
inline uint16_t LoadBE16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t LoadBE32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) | (static_cast<uint32_t>(b[2]) << 8) |
         static_cast<uint32_t>(b[3]);
}
inline float LoadLEFloat(const void* p) {
  const uint32_t bits = LoadLE32(p);
  float value;
  // Copying the bits keeps the float's exact pattern without reading an integer through a float
  // pointer.
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

inline void StoreLE16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLE64(void* p, uint64_t v) {
  auto* b = static_cast<uint8_t*>(p);
  StoreLE32(b, static_cast<uint32_t>(v));
  StoreLE32(b + 4, static_cast<uint32_t>(v >> 32));
}
inline void StoreBE16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v >> 8);
  b[1] = static_cast<uint8_t>(v);
}
inline void StoreBE32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  // The shifts run 24, 16, 8, 0, so 0x11223344 is written as 11 22 33 44.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void StoreLEFloat(void* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  StoreLE32(p, bits);
}

// A four-character tag as the files store it, compared as a little-endian 32-bit number.
constexpr uint32_t MakeTag(char a, char b, char c, char d) {
  // char may be signed, so each character passes through uint8_t first; otherwise one above 0x7F
  // would sign-extend and set the bits of the others.
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

}  // namespace qon
