#pragma once
// blob::Checker: the validation primitives of the remastered data files.
//
// A remastered data file is read whole into one block. Its references are
// signed 32-bit offsets relative to the field that holds them (0 = none); its
// arrays are a u32 count followed by such an offset; its texts are
// zero-terminated. Before anything reads a block, one pass over its records
// (in the order the format walks them) checks every reference with these
// primitives: all arithmetic is in 64 bits, so no count or offset can wrap.
//
// Rules every check applies:
//   - a field must itself lie inside the block;
//   - an offset's whole target range [target, target + bytes) must lie inside;
//   - an array of count n and element size s needs n x s bytes at its target;
//     an array whose offset is 0 is empty whatever its count says;
//   - a text must end (a zero byte) inside the block;
//   - all records reached through offsets together may not take more bytes
//     than the block holds: the formats never reach one record through two
//     paths, so well-formed data stays inside this budget, and hostile data
//     (many arrays over the same bytes) cannot make the pass quadratic.
// The first failure is kept as "<file>: <field> at byte <n>: <what>"; later
// checks after a failure answer false at once.
//
// The checks run once per record and text of every file loaded, so their
// passing paths are inline and their failures out of line. A text ends inside
// the block exactly when some zero byte lies at or after its start: the
// block's last zero byte is found once, and each text is one comparison.

#include <cstdint>
#include <string>

#include "runtime/byte_order.h"

namespace blob {

inline constexpr int64_t kNull = -1;  // the target of a 0 offset

class Checker {
 public:
  Checker(const uint8_t* data, uint32_t size, std::string file);

  const uint8_t* Data() const { return data_; }
  uint32_t Size() const { return size_; }
  const std::string& File() const { return file_; }
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }  // empty until a check fails

  // [at, at + bytes) inside the block
  bool Fits(int64_t at, uint64_t bytes) const {
    return at >= 0 && bytes <= size_ && static_cast<uint64_t>(at) <= size_ - bytes;
  }

  // The header or any record in place: `bytes` at `at` must fit.
  bool Record(int64_t at, uint64_t bytes, const char* field) {
    if (failed_) return false;
    if (!Fits(at, bytes)) return RecordDoesNotFit(at, bytes, field);
    return true;
  }

  // The self-relative offset stored at `at` (which must fit): its target, kNull
  // for 0. `bytes` at the target must fit and are charged to the budget.
  bool Offset(int64_t at, uint64_t bytes, const char* field, int64_t* target) {
    *target = kNull;
    return Record(at, 4, field) && OffsetAt(at, bytes, field, target);
  }

  // An offset nothing reads: 0, or a target inside the block.
  bool UnreadOffset(int64_t at, const char* field) { return Record(at, 4, field) && UnreadOffsetAt(at, field); }

  // A counted array: u32 count at `at`, its offset at `at` + 4. The effective
  // count is 0 when the offset is 0. count x elementSize bytes must fit.
  bool Array(int64_t at, uint32_t elementSize, const char* field, uint32_t* count, int64_t* first) {
    *count = 0;
    *first = kNull;
    return Record(at, 8, field) && ArrayAt(at, elementSize, field, count, first);
  }

  // An offset to zero-terminated text (0 passes: no text).
  bool Text(int64_t at, const char* field) { return Record(at, 4, field) && TextAt(at, field); }

  // The same checks for a field already known to lie inside the block (the
  // record walk has checked its record); they do not test for an earlier
  // failure, as the walk stops at the first one.
  [[gnu::always_inline]] bool OffsetAt(int64_t at, uint64_t bytes, const char* field, int64_t* target) {
    *target = kNull;
    const int32_t offset = I32(at);
    if (offset == 0) return true;
    const int64_t to = at + offset;
    // One unsigned comparison: a target before the block wraps to a huge value.
    if (bytes > size_ || static_cast<uint64_t>(to) > size_ - bytes) return OffsetOutside(at, offset, bytes, field);
    if (!Charge(bytes, at, field)) return false;
    *target = to;
    return true;
  }
  [[gnu::always_inline]] bool UnreadOffsetAt(int64_t at, const char* field) {
    const int32_t offset = I32(at);
    if (offset == 0) return true;
    if (static_cast<uint64_t>(at + offset) >= size_) return UnreadOffsetOutside(at, offset, field);
    return true;
  }
  [[gnu::always_inline]] bool ArrayAt(int64_t at, uint32_t elementSize, const char* field, uint32_t* count, int64_t* first) {
    *count = 0;
    *first = kNull;
    const uint32_t n = U32(at);
    if (I32(at + 4) == 0) return true;  // no elements, whatever the count says
    const uint64_t bytes = static_cast<uint64_t>(n) * elementSize;
    if (bytes > size_) return ArrayTooLarge(at, n, elementSize, field);
    int64_t to = kNull;
    if (!OffsetAt(at + 4, bytes, field, &to)) return false;
    *count = n;
    *first = to;
    return true;
  }
  [[gnu::always_inline]] bool TextAt(int64_t at, const char* field) {
    const int32_t offset = I32(at);
    if (offset == 0) return true;
    // Inside the block and at or before its last zero byte, in one comparison.
    if (static_cast<uint64_t>(at + offset) >= textLimit_) return TextFails(at, offset, field);
    return true;
  }

  // Charges `bytes` of records reached through a reference to the budget.
  bool Charge(uint64_t bytes, int64_t at, const char* field) {
    charged_ += bytes;
    if (charged_ > size_) return OverBudget(at, field);
    return true;
  }

  bool Fail(const char* field, int64_t at, const std::string& what);  // always false

  uint32_t U32(int64_t at) const { return qon::LoadLE32(data_ + at); }  // at must fit (checked by the caller)
  int32_t I32(int64_t at) const { return static_cast<int32_t>(U32(at)); }

 private:
  // The failures, each always false.
  bool RecordDoesNotFit(int64_t at, uint64_t bytes, const char* field);
  bool OffsetOutside(int64_t at, int32_t offset, uint64_t bytes, const char* field);
  bool UnreadOffsetOutside(int64_t at, int32_t offset, const char* field);
  bool ArrayTooLarge(int64_t at, uint32_t count, uint32_t elementSize, const char* field);
  bool TextFails(int64_t at, int32_t offset, const char* field);
  bool OverBudget(int64_t at, const char* field);

  const uint8_t* data_;
  uint32_t size_;
  std::string file_;
  std::string error_;
  bool failed_ = false;
  uint64_t charged_ = 0;
  uint64_t textLimit_ = 0;  // one past the block's last zero byte; 0 when it has none
};

}  // namespace blob
