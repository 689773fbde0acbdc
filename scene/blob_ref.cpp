/*
 * Turns field positions inside a record into bounds-tested reads and into new Refs over the same
 * block. Numbers go through U32 and offsets through Resolve, and both rest on Readable. Positions
 * are summed in 64 bits so that a large field or index cannot wrap back into range. A Ref holds a
 * bare pointer, so the block must outlive it and the texts it returns.
 */
#include "scene/blob_ref.h"

#include <cassert>
#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/resource_blob.h"

namespace blob {

Ref Ref::Header(const qon::ResourceBlob& blob) { return Ref(blob.Data(), blob.Size(), 0); }

bool Ref::Readable(uint64_t position, uint64_t bytes) const {
  // bytes <= size_ comes first so that size_ - bytes cannot wrap. In a block of 16, 4 bytes fit at
  // 12 but not at 13, and 0 bytes still fit at 16.
  const bool inside = data_ != nullptr && bytes <= size_ && position <= size_ - bytes;
  assert(inside && "a blob field read outside its validated block");
  return inside;
}

uint32_t Ref::U32(uint32_t field) const {
  const uint64_t at = static_cast<uint64_t>(at_) + field;
  return Readable(at, 4) ? qon::LoadLE32(data_ + at) : 0;
}

float Ref::F32(uint32_t field) const {
  const uint32_t bits = U32(field);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

int64_t Ref::Resolve(uint32_t field) const {
  const int32_t offset = I32(field);
  if (offset == 0) return -1;
  // Counted from the field, not from the record: a record at 16 whose field 8 holds 12 gives 36.
  // The signed sum lets a backward offset go below zero and be refused.
  const int64_t target = static_cast<int64_t>(at_) + field + offset;
  // The target's length is unknown here, so zero bytes are asked for; whoever reads there tests
  // the real extent.
  return target >= 0 && Readable(static_cast<uint64_t>(target), 0) ? target : -1;
}

Ref Ref::Embedded(uint32_t field) const {
  const uint64_t at = static_cast<uint64_t>(at_) + field;
  return Readable(at, 0) ? Ref(data_, size_, static_cast<uint32_t>(at)) : Ref();
}

Ref Ref::Follow(uint32_t field) const {
  const int64_t target = Resolve(field);
  return target < 0 ? Ref() : Ref(data_, size_, static_cast<uint32_t>(target));
}

const uint8_t* Ref::Target(uint32_t field) const {
  const int64_t target = Resolve(field);
  return target < 0 ? nullptr : data_ + target;
}

const char* Ref::Text(uint32_t field) const {
  const int64_t target = Resolve(field);
  if (target < 0) return nullptr;
  const char* text = reinterpret_cast<const char*>(data_ + target);
  // The search stops at the block's end, so a text without a zero is refused without reading past
  // it.
  const bool ends = std::memchr(text, 0, size_ - static_cast<uint64_t>(target)) != nullptr;
  assert(ends && "a blob text without its end");
  return ends ? text : nullptr;
}

const char* Ref::TextOr(uint32_t field, const char* none) const {
  const char* text = Text(field);
  return text != nullptr ? text : none;
}

uint32_t Ref::Count(uint32_t field) const { return I32(field + 4) == 0 ? 0 : U32(field); }

Ref Ref::Element(uint32_t field, uint32_t elementSize, uint32_t index) const {
  if (index >= Count(field)) {
    assert(false && "a blob element past its array's count");
    return Ref();
  }
  const int64_t first = Resolve(field + 4);
  const uint64_t at = static_cast<uint64_t>(first) + static_cast<uint64_t>(index) * elementSize;
  // first is tested before at is used: a first of -1 would have made at wrap.
  return first >= 0 && Readable(at, elementSize) ? Ref(data_, size_, static_cast<uint32_t>(at)) : Ref();
}

uint32_t Ref::Word(uint32_t field, uint32_t index) const {
  const Ref word = Element(field, 4, index);
  return word.IsNull() ? 0 : word.U32(0);
}

}  // namespace blob
