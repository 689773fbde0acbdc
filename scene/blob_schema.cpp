#include "scene/blob_schema.h"

#include <string>

namespace blob {
namespace {

// Formats nest a handful of levels; a table that recursed deeper is a mistake.
constexpr int kMaxDepth = 32;

bool Walk(Checker& checker, const RecordSpec& spec, int64_t at, int depth);

bool WalkField(Checker& checker, const FieldSpec& field, int64_t record, int depth) {
  const int64_t at = record + field.at;
  int64_t target = kNull;
  uint32_t count = 0;
  switch (field.kind) {
    case Field::kText:
      return checker.Text(at, field.name);
    case Field::kUnread:
      return checker.UnreadOffset(at, field.name);
    case Field::kRecord:
      if (!checker.Offset(at, field.element->size, field.name, &target)) return false;
      return target == kNull || Walk(checker, *field.element, target, depth + 1);
    case Field::kEmbedded:
      return checker.Record(at, field.element->size, field.name) && Walk(checker, *field.element, at, depth + 1);
    case Field::kArray:
      if (!checker.Array(at, field.element->size, field.name, &count, &target)) return false;
      if (field.element->fieldCount == 0) return true;
      for (uint32_t i = 0; i < count; ++i) {
        if (!Walk(checker, *field.element, target + static_cast<int64_t>(i) * field.element->size, depth + 1)) {
          return false;
        }
      }
      return true;
    case Field::kWords:
      return checker.Array(at, 4, field.name, &count, &target);
    case Field::kBytes:
      return checker.Array(at, 1, field.name, &count, &target);
    case Field::kCustom:
      return field.check(checker, record, at);
  }
  return checker.Fail(field.name, at, "has an unknown kind");
}

bool Walk(Checker& checker, const RecordSpec& spec, int64_t at, int depth) {
  if (depth > kMaxDepth) return checker.Fail(spec.name, at, "nests too deep");
  for (uint32_t i = 0; i < spec.fieldCount; ++i) {
    if (!WalkField(checker, spec.fields[i], at, depth)) return false;
  }
  return true;
}

}  // namespace

bool CheckRecord(Checker& checker, const RecordSpec& spec, int64_t at) {
  return checker.Record(at, spec.size, spec.name) && Walk(checker, spec, at, 0);
}

bool Validate(Checker& checker, const RecordSpec& header) {
  if (checker.Failed()) return false;
  if (!checker.Record(0, header.size, header.name)) return false;
  if (!checker.Charge(header.size, 0, header.name)) return false;
  return Walk(checker, header, 0, 0);
}

}  // namespace blob
