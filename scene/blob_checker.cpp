#include "scene/blob_checker.h"

#include <cstring>
#include <utility>

#include "runtime/byte_order.h"

namespace blob {

Checker::Checker(const uint8_t* data, uint32_t size, std::string file)
    : data_(data), size_(data != nullptr ? size : 0), file_(std::move(file)) {}

bool Checker::Fits(int64_t at, uint64_t bytes) const {
  return at >= 0 && bytes <= size_ && static_cast<uint64_t>(at) <= size_ - bytes;
}

uint32_t Checker::U32(int64_t at) const { return qon::LoadLE32(data_ + at); }

bool Checker::Fail(const char* field, int64_t at, const std::string& what) {
  if (!failed_) {
    failed_ = true;
    error_ = file_ + ": " + field + " at byte " + std::to_string(at) + ": " + what;
  }
  return false;
}

bool Checker::Record(int64_t at, uint64_t bytes, const char* field) {
  if (failed_) return false;
  if (!Fits(at, bytes)) {
    return Fail(field, at, std::to_string(bytes) + " bytes do not fit in the block of " + std::to_string(size_));
  }
  return true;
}

bool Checker::Charge(uint64_t bytes, int64_t at, const char* field) {
  charged_ += bytes;
  if (charged_ > size_) return Fail(field, at, "the records reached so far take more bytes than the block holds");
  return true;
}

bool Checker::Offset(int64_t at, uint64_t bytes, const char* field, int64_t* target) {
  *target = kNull;
  if (!Record(at, 4, field)) return false;
  const int32_t offset = I32(at);
  if (offset == 0) return true;
  const int64_t to = at + offset;
  if (!Fits(to, bytes)) {
    return Fail(field, at,
                "offset " + std::to_string(offset) + " reaches " + std::to_string(bytes) + " bytes at " +
                    std::to_string(to) + ", outside the block of " + std::to_string(size_));
  }
  if (!Charge(bytes, at, field)) return false;
  *target = to;
  return true;
}

bool Checker::UnreadOffset(int64_t at, const char* field) {
  if (!Record(at, 4, field)) return false;
  const int32_t offset = I32(at);
  if (offset == 0) return true;
  const int64_t to = at + offset;
  if (to < 0 || to >= size_) {
    return Fail(field, at, "offset " + std::to_string(offset) + " lands outside the block of " + std::to_string(size_));
  }
  return true;
}

bool Checker::Array(int64_t at, uint32_t elementSize, const char* field, uint32_t* count, int64_t* first) {
  *count = 0;
  *first = kNull;
  if (!Record(at, 8, field)) return false;
  const uint32_t n = U32(at);
  if (I32(at + 4) == 0) return true;  // no elements, whatever the count says
  const uint64_t bytes = static_cast<uint64_t>(n) * elementSize;
  if (bytes > size_) {
    return Fail(field, at,
                "count " + std::to_string(n) + " x " + std::to_string(elementSize) + " bytes is larger than the block of " +
                    std::to_string(size_));
  }
  int64_t to = kNull;
  if (!Offset(at + 4, bytes, field, &to)) return false;
  *count = n;
  *first = to;
  return true;
}

bool Checker::Text(int64_t at, const char* field) {
  if (!Record(at, 4, field)) return false;
  const int32_t offset = I32(at);
  if (offset == 0) return true;
  const int64_t to = at + offset;
  if (to < 0 || to >= size_) {
    return Fail(field, at, "text offset " + std::to_string(offset) + " lands outside the block of " + std::to_string(size_));
  }
  if (to >= scanFrom_ && to <= zeroAt_) return true;
  const void* zero = std::memchr(data_ + to, 0, size_ - static_cast<uint64_t>(to));
  if (zero == nullptr) return Fail(field, at, "the text at " + std::to_string(to) + " does not end inside the block");
  const int64_t end = static_cast<const uint8_t*>(zero) - data_;
  if (end != zeroAt_ || to < scanFrom_) scanFrom_ = to;  // the same text again only widens the range
  zeroAt_ = end;
  return true;
}

}  // namespace blob
