#pragma once
// blob::Writer: builds a remastered data block the readers accept (see
// docs/formats/remaster-blob.md): little-endian words, records at 4-byte
// alignment, references as 32-bit offsets relative to the field that holds
// them, arrays as a count followed by such an offset, zero-terminated texts.
//
// Records are appended in the order they are made and filled in afterwards by
// position, so a writer lays out a header first and its arrays behind it:
//   blob::Writer w;
//   const uint32_t header = w.Record(100);
//   w.Text(header + 4, "hall");
//   const uint32_t layers = w.Array(header + 52, 2, 20);  // count and offset
//   w.U32(layers + 20 * 1, 7);                            // second layer's key
// Every record is reached through exactly one reference, as the readers'
// validation expects.

#include <cstdint>
#include <string_view>
#include <vector>

namespace blob {

class Writer {
 public:
  uint32_t Record(uint32_t bytes);  // appends zeroed bytes at a 4-byte boundary; their position

  void U32(uint32_t at, uint32_t value);
  void U16(uint32_t at, uint16_t value);
  void I32(uint32_t at, int32_t value) { U32(at, static_cast<uint32_t>(value)); }
  void F32(uint32_t at, float value);
  void Point(uint32_t field, uint32_t target);  // the offset at `field` designates `target`

  // Appends the text and its zero, points the field at it (empty text too).
  void Text(uint32_t field, std::string_view text);
  // Writes count at `field`; appends count x elementSize zeroed bytes and points
  // field + 4 at them. Count 0 leaves the offset 0. The first element's position.
  uint32_t Array(uint32_t field, uint32_t count, uint32_t elementSize);
  void Words(uint32_t field, const std::vector<uint32_t>& words);  // a counted u32 array
  void Bytes(uint32_t field, const std::vector<uint8_t>& bytes);   // a byte count and its bytes
  // Appends one record of `bytes` and points the offset at `field` to it.
  uint32_t Follow(uint32_t field, uint32_t bytes);

  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& Data() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace blob
