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

#include <cstdint>
#include <string>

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

  bool Fits(int64_t at, uint64_t bytes) const;  // [at, at + bytes) inside the block

  // The header or any record in place: `bytes` at `at` must fit.
  bool Record(int64_t at, uint64_t bytes, const char* field);

  // The self-relative offset stored at `at` (which must fit): its target, kNull
  // for 0. `bytes` at the target must fit and are charged to the budget.
  bool Offset(int64_t at, uint64_t bytes, const char* field, int64_t* target);

  // An offset nothing reads: 0, or a target inside the block.
  bool UnreadOffset(int64_t at, const char* field);

  // A counted array: u32 count at `at`, its offset at `at` + 4. The effective
  // count is 0 when the offset is 0. count x elementSize bytes must fit.
  bool Array(int64_t at, uint32_t elementSize, const char* field, uint32_t* count, int64_t* first);

  // An offset to zero-terminated text (0 passes: no text).
  bool Text(int64_t at, const char* field);

  // Charges `bytes` of records reached through a reference to the budget.
  bool Charge(uint64_t bytes, int64_t at, const char* field);

  bool Fail(const char* field, int64_t at, const std::string& what);  // always false

  uint32_t U32(int64_t at) const;  // at must fit (checked by the caller)
  int32_t I32(int64_t at) const { return static_cast<int32_t>(U32(at)); }

 private:
  const uint8_t* data_;
  uint32_t size_;
  std::string file_;
  std::string error_;
  bool failed_ = false;
  uint64_t charged_ = 0;
  // The last text scanned: every start in [scanFrom_, zeroAt_] ends at zeroAt_.
  int64_t scanFrom_ = -1;
  int64_t zeroAt_ = -1;
};

}  // namespace blob
