/*
 * Finds where a block's texts must end and words the message of a failed check. The inline checks
 * come here on failure; each function passes its details to Fail, which keeps the first message
 * and returns false for the check to hand on.
 */
#include "scene/blob_checker.h"

#include <utility>

namespace blob {

// Null data counts as an empty block, so no field fits and the pointer is not read.
Checker::Checker(const uint8_t* data, uint32_t size, std::string file)
    : data_(data), size_(data != nullptr ? size : 0), file_(std::move(file)) {
  // Backwards, with a signed index that can pass 0. For the bytes 65, 0, 66 the limit is 2: a text
  // may start at 0 or 1.
  for (int64_t at = static_cast<int64_t>(size_) - 1; at >= 0; --at) {
    if (data_[at] == 0) {
      textLimit_ = static_cast<uint64_t>(at) + 1;
      break;
    }
  }
}

bool Checker::Fail(const char* field, int64_t at, const std::string& what) {
  if (!failed_) {
    failed_ = true;
    error_ = file_ + ": " + field + " at byte " + std::to_string(at) + ": " + what;
  }
  return false;
}

bool Checker::RecordDoesNotFit(int64_t at, uint64_t bytes, const char* field) {
  return Fail(field, at, std::to_string(bytes) + " bytes do not fit in the block of " + std::to_string(size_));
}

bool Checker::OffsetOutside(int64_t at, int32_t offset, uint64_t bytes, const char* field) {
  return Fail(field, at,
              "offset " + std::to_string(offset) + " reaches " + std::to_string(bytes) + " bytes at " +
                  std::to_string(at + offset) + ", outside the block of " + std::to_string(size_));
}

bool Checker::UnreadOffsetOutside(int64_t at, int32_t offset, const char* field) {
  return Fail(field, at, "offset " + std::to_string(offset) + " lands outside the block of " + std::to_string(size_));
}

bool Checker::ArrayTooLarge(int64_t at, uint32_t count, uint32_t elementSize, const char* field) {
  return Fail(field, at,
              "count " + std::to_string(count) + " x " + std::to_string(elementSize) +
                  " bytes is larger than the block of " + std::to_string(size_));
}

bool Checker::TextFails(int64_t at, int32_t offset, const char* field) {
  const int64_t to = at + offset;
  // The inline check joins two conditions in one comparison; this separates them again for the
  // message.
  if (to < 0 || to >= size_) {
    return Fail(field, at, "text offset " + std::to_string(offset) + " lands outside the block of " + std::to_string(size_));
  }
  return Fail(field, at, "the text at " + std::to_string(to) + " does not end inside the block");
}

bool Checker::OverBudget(int64_t at, const char* field) {
  return Fail(field, at, "the records reached so far take more bytes than the block holds");
}

}  // namespace blob
