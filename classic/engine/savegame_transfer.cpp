/*
 * Moves single values between memory and a little-endian byte stream. Each typed method stages its
 * value in a small buffer and hands it to move(), which appends, copies out or just counts,
 * depending on the mode. Values are taken by reference, so the same calls serve all three.
 */
#include "classic/engine/savegame_transfer.h"

#include <cstring>

#include "runtime/byte_order.h"

namespace vrask {

SaveTransfer SaveTransfer::Writer(std::vector<uint8_t>* out) { return SaveTransfer(kWrite, out, nullptr, 0); }
SaveTransfer SaveTransfer::Reader(const uint8_t* data, uint32_t size) { return SaveTransfer(kRead, nullptr, data, size); }
SaveTransfer SaveTransfer::Counter() { return SaveTransfer(kCount, nullptr, nullptr, 0); }

void SaveTransfer::move(uint8_t* bytes, uint32_t count) {
  switch (mode_) {
    case kWrite:
      out_->insert(out_->end(), bytes, bytes + count);
      break;
    case kRead:
      // Subtracting avoids overflow, as position_ never passes size_. With 2 bytes left, asking
      // for 4 fails, yields zeros and makes every later read fail.
      if (failed_ || count > size_ - position_) {
        failed_ = true;
        std::memset(bytes, 0, count);
        return;
      }
      std::memcpy(bytes, data_ + position_, count);
      break;
    case kCount:
      break;
  }
  position_ += count;
}

void SaveTransfer::u8(uint8_t& value) { move(&value, 1); }

void SaveTransfer::u16(uint16_t& value) {
  uint8_t b[2];
  qon::StoreLE16(b, value);
  move(b, 2);
  if (reading()) value = qon::LoadLE16(b);
}

void SaveTransfer::i16(int16_t& value) {
  uint16_t v = static_cast<uint16_t>(value);
  u16(v);
  value = static_cast<int16_t>(v);
}

void SaveTransfer::u32(uint32_t& value) {
  uint8_t b[4];
  qon::StoreLE32(b, value);
  move(b, 4);
  if (reading()) value = qon::LoadLE32(b);
}

void SaveTransfer::i32(int32_t& value) {
  uint32_t v = static_cast<uint32_t>(value);
  u32(v);
  value = static_cast<int32_t>(v);
}

void SaveTransfer::boolean(bool& value) {
  uint8_t b = value ? 1 : 0;
  u8(b);
  value = b != 0;
}

void SaveTransfer::int8(int& value) {
  // Keeps the low eight bits and writes them back in every mode: 300 becomes 44, -1 becomes 255.
  uint8_t b = static_cast<uint8_t>(value);
  u8(b);
  value = b;
}

void SaveTransfer::int16(int& value) {
  int16_t v = static_cast<int16_t>(value);
  i16(v);
  value = v;
}

void SaveTransfer::int32(int& value) {
  int32_t v = value;
  i32(v);
  value = v;
}

void SaveTransfer::bytes(uint8_t* data, uint32_t count) { move(data, count); }

}  // namespace vrask
