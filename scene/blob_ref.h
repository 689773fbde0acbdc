#pragma once
// blob::Ref: the typed reading of a remastered data block that passed its
// validation (blob_schema.h). A Ref is a record position in the block; its
// accessors take the byte position of a field inside the record, read it
// little-endian at any alignment and resolve offsets as field address +
// offset on every use: the block is never written.
//
// The validation made every read in range; the accessors still refuse to
// read outside the block (0, a null Ref or null text, and an assertion in
// debug builds), so a reader that asks for a field its format lacks fails
// loudly in tests and safely in release.

#include <cstdint>

namespace qon {
class ResourceBlob;
}

namespace blob {

class Ref {
 public:
  Ref() = default;
  Ref(const uint8_t* data, uint32_t size, uint32_t at) : data_(data), size_(size), at_(at) {}
  static Ref Header(const qon::ResourceBlob& blob);  // the record at byte 0

  bool IsNull() const { return data_ == nullptr; }
  uint32_t Position() const { return at_; }        // byte position in the block
  const uint8_t* Block() const { return data_; }
  uint32_t BlockSize() const { return size_; }

  uint32_t U32(uint32_t field) const;
  int32_t I32(uint32_t field) const { return static_cast<int32_t>(U32(field)); }
  float F32(uint32_t field) const;

  Ref Embedded(uint32_t field) const;              // the record in place at the field
  Ref Follow(uint32_t field) const;                // the record an offset points at; null for 0
  const char* Text(uint32_t field) const;          // the text an offset points at; null for 0
  const char* TextOr(uint32_t field, const char* none) const;
  const uint8_t* Target(uint32_t field) const;     // the bytes an offset points at; null for 0

  // Counted arrays: the u32 count at the field, the offset at field + 4.
  uint32_t Count(uint32_t field) const;            // 0 when the offset is 0
  Ref Element(uint32_t field, uint32_t elementSize, uint32_t index) const;  // index < Count
  uint32_t Word(uint32_t field, uint32_t index) const;                      // a u32 array's word

 private:
  bool Readable(uint64_t position, uint64_t bytes) const;
  int64_t Resolve(uint32_t field) const;  // target position of the offset at the field; -1 for 0

  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t at_ = 0;
};

}  // namespace blob
