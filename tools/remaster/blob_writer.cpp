/*
 * Grows one zero-filled byte vector and patches fields in it by position. Every append goes
 * through Record; Text, Array and Follow then store the way to the new bytes with Point. Positions
 * stay valid when the vector reallocates, which pointers into it would not.
 */
#include "tools/remaster/blob_writer.h"

#include <cassert>
#include <cstring>

#include "runtime/byte_order.h"

namespace blob {

uint32_t Writer::Record(uint32_t bytes) {
  // Padding goes in front of the new record, not behind the last one: a size of 5 grows to 8
  // first.
  bytes_.resize((bytes_.size() + 3) & ~size_t{3}, 0);
  const uint32_t at = Size();
  bytes_.resize(bytes_.size() + bytes, 0);
  return at;
}

void Writer::U32(uint32_t at, uint32_t value) {
  assert(static_cast<uint64_t>(at) + 4 <= bytes_.size());
  qon::StoreLE32(bytes_.data() + at, value);
}

void Writer::U16(uint32_t at, uint16_t value) {
  assert(static_cast<uint64_t>(at) + 2 <= bytes_.size());
  qon::StoreLE16(bytes_.data() + at, value);
}

void Writer::F32(uint32_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  U32(at, bits);
}

void Writer::Point(uint32_t field, uint32_t target) {
  // Field 52 aimed at 100 stores 48; an earlier target gives a negative offset in two's
  // complement.
  U32(field, static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(field)));
}

void Writer::Text(uint32_t field, std::string_view text) {
  const uint32_t at = Record(static_cast<uint32_t>(text.size()) + 1);
  if (!text.empty()) std::memcpy(bytes_.data() + at, text.data(), text.size());
  Point(field, at);
}

uint32_t Writer::Array(uint32_t field, uint32_t count, uint32_t elementSize) {
  U32(field, count);
  // Returning before Record keeps an empty array from adding even padding.
  if (count == 0) return 0;
  const uint32_t first = Record(count * elementSize);
  Point(field + 4, first);
  return first;
}

void Writer::Words(uint32_t field, const std::vector<uint32_t>& words) {
  const uint32_t first = Array(field, static_cast<uint32_t>(words.size()), 4);
  for (size_t i = 0; i < words.size(); ++i) U32(first + static_cast<uint32_t>(i) * 4, words[i]);
}

void Writer::Bytes(uint32_t field, const std::vector<uint8_t>& bytes) {
  const uint32_t first = Array(field, static_cast<uint32_t>(bytes.size()), 1);
  if (!bytes.empty()) std::memcpy(bytes_.data() + first, bytes.data(), bytes.size());
}

uint32_t Writer::Follow(uint32_t field, uint32_t bytes) {
  const uint32_t at = Record(bytes);
  Point(field, at);
  return at;
}

}  // namespace blob
