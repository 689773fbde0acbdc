#pragma once
// blob::RecordSpec: a remastered data format described as a table, so that one
// walker validates every format in its own relocation order.
//
// A record is a name, a size and its reference fields in walk order (plain
// words need no entry). Each field names its kind and byte position:
//   kText      offset to zero-terminated text, or 0
//   kUnread    offset nothing reads: 0 or a target inside the block
//   kRecord    offset to one `element` record, or 0 (walked when set)
//   kEmbedded  an `element` record in place at the position (walked)
//   kArray     u32 count, then offset of count `element` records (each walked)
//   kWords     u32 count, then offset of count u32 words (a condition program,
//              a word list)
//   kBytes     u32 byte count, then offset of that many bytes (a node payload)
//   kCustom    `check`(checker, record position, field position) validates
//              what the table cannot say (a list ended by -1, an N x N table)
// Field names appear in failures as "<record>.<field>".
//
// Tables are plain constant data: define leaves first, then the records that
// point at them.

#include <cstdint>

#include "scene/blob_checker.h"

namespace blob {

enum class Field : uint8_t { kText, kUnread, kRecord, kEmbedded, kArray, kWords, kBytes, kCustom };

struct RecordSpec;
using CustomCheck = bool (*)(Checker& checker, int64_t record, int64_t field);

struct FieldSpec {
  Field kind;
  uint32_t at;                          // byte position in the record
  const char* name;                     // "<record>.<field>" in failures
  const RecordSpec* element = nullptr;  // kRecord, kEmbedded, kArray
  CustomCheck check = nullptr;          // kCustom
};

struct RecordSpec {
  const char* name;
  uint32_t size;
  const FieldSpec* fields;
  uint32_t fieldCount;
};

template <uint32_t N>
constexpr RecordSpec MakeRecord(const char* name, uint32_t size, const FieldSpec (&fields)[N]) {
  return RecordSpec{name, size, fields, N};
}
constexpr RecordSpec MakeRecord(const char* name, uint32_t size) { return RecordSpec{name, size, nullptr, 0}; }

// Validates the record at `at` (which must fit) and everything below it.
bool CheckRecord(Checker& checker, const RecordSpec& spec, int64_t at);

// Validates a whole block whose header record is `header`, at byte 0. False
// with the checker's error naming the file and the field at the first fault.
bool Validate(Checker& checker, const RecordSpec& header);

}  // namespace blob
