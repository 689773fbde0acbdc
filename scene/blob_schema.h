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
  // Worked out by MakeRecord, for the walk's speed:
  bool textsOnly = false;     // every field is a text (or there is none): checked without descending
  bool fieldsInside = false;  // every field but kCustom lies inside the record: no per-field fit test
  // How many levels of records hang below this one (0: texts only), when its
  // fields lie inside it and that is at most kMaxFlatLevel; else kDeepLevel.
  // Records up to kMaxFlatLevel are checked by code unrolled per level.
  uint8_t level = 0;
};

inline constexpr uint8_t kMaxFlatLevel = 3;
inline constexpr uint8_t kDeepLevel = 0xFF;

constexpr uint64_t FieldBytes(const FieldSpec& field) {
  switch (field.kind) {
    case Field::kText:
    case Field::kUnread:
    case Field::kRecord:
      return 4;
    case Field::kEmbedded:
      return field.element != nullptr ? field.element->size : UINT64_MAX;
    case Field::kArray:
    case Field::kWords:
    case Field::kBytes:
      return 8;
    case Field::kCustom:
      return 0;
  }
  return UINT64_MAX;
}

template <uint32_t N>
constexpr RecordSpec MakeRecord(const char* name, uint32_t size, const FieldSpec (&fields)[N]) {
  bool texts = true, inside = true;
  uint32_t below = 0;  // the deepest level of the records the fields reach, plus one
  for (uint32_t i = 0; i < N; ++i) {
    const FieldSpec& field = fields[i];
    texts = texts && field.kind == Field::kText;
    inside = inside && FieldBytes(field) <= size && field.at <= size - FieldBytes(field);
    const bool reaches = field.kind == Field::kRecord || field.kind == Field::kEmbedded || field.kind == Field::kArray;
    if (reaches) {
      const uint32_t level = field.element != nullptr ? field.element->level : kDeepLevel;
      below = level + 1 > below ? level + 1 : below;
    }
  }
  const bool textsOnly = texts && inside;
  uint8_t level = kDeepLevel;
  if (textsOnly) {
    level = 0;
  } else if (inside && below <= kMaxFlatLevel) {
    level = static_cast<uint8_t>(below > 0 ? below : 1);
  }
  return RecordSpec{name, size, fields, N, textsOnly, inside, level};
}
constexpr RecordSpec MakeRecord(const char* name, uint32_t size) {
  return RecordSpec{name, size, nullptr, 0, true, true, 0};
}

// Validates the record at `at` (which must fit) and everything below it.
bool CheckRecord(Checker& checker, const RecordSpec& spec, int64_t at);

// Validates a whole block whose header record is `header`, at byte 0. False
// with the checker's error naming the file and the field at the first fault.
bool Validate(Checker& checker, const RecordSpec& header);

}  // namespace blob
