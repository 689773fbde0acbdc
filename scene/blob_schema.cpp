#include "scene/blob_schema.h"

#include <string>

namespace blob {
namespace {

// Formats nest a handful of levels; a table that recursed deeper is a mistake.
constexpr int kMaxDepth = 32;

// The texts of a record whose fields are all texts and inside it (the record
// itself is inside the block): no descent, no dispatch, no fit test.
[[gnu::always_inline]] inline bool CheckTexts(Checker& checker, const RecordSpec& spec, int64_t at) {
  for (uint32_t i = 0; i < spec.fieldCount; ++i) {
    if (!checker.TextAt(at + spec.fields[i].at, spec.fields[i].name)) return false;
  }
  return true;
}

bool CheckRecords(Checker& checker, const RecordSpec& spec, int64_t first, uint32_t count, int depth);

// kLevel for the fields of a record of any level: the records below go back
// through CheckRecords, which counts the depth.
constexpr int kAnyLevel = -1;

template <int kLevel, bool kFit>
[[gnu::always_inline]] inline bool CheckFields(Checker& checker, const RecordSpec& spec, int64_t at, int depth);

// A record inside the block whose level is at most kLevel: its fields lie
// inside it and the records below it are of lower levels, so the whole tree
// below it is checked here, unrolled level by level, without calls.
template <int kLevel>
[[gnu::always_inline]] inline bool CheckFlat(Checker& checker, const RecordSpec& spec, int64_t at) {
  if constexpr (kLevel == 0) {
    return CheckTexts(checker, spec, at);
  } else {
    if (spec.textsOnly) return CheckTexts(checker, spec, at);
    return CheckFields<kLevel, false>(checker, spec, at, 0);
  }
}

// `count` records of `element` from `first` (inside the block), below a record
// of level kLevel.
template <int kLevel>
[[gnu::always_inline]] inline bool CheckBelow(Checker& checker, const RecordSpec& element, int64_t first,
                                              uint32_t count, int depth) {
  if constexpr (kLevel == kAnyLevel) {
    return CheckRecords(checker, element, first, count, depth + 1);
  } else {
    for (uint32_t e = 0; e < count; ++e) {
      if (!CheckFlat<kLevel - 1>(checker, element, first + static_cast<int64_t>(e) * element.size)) return false;
    }
    return true;
  }
}

// The fields of a record inside the block. kFit: a field may reach past the
// record, so each is tested to fit first; otherwise all lie inside it.
template <int kLevel, bool kFit>
[[gnu::always_inline]] inline bool CheckFields(Checker& checker, const RecordSpec& spec, int64_t at, int depth) {
  for (uint32_t i = 0; i < spec.fieldCount; ++i) {
    const FieldSpec& field = spec.fields[i];
    const int64_t position = at + field.at;
    int64_t target = kNull;
    uint32_t count = 0;
    if (kFit && field.kind != Field::kCustom && !checker.Record(position, FieldBytes(field), field.name)) {
      return false;
    }
    switch (field.kind) {
      case Field::kText:
        if (!checker.TextAt(position, field.name)) return false;
        break;
      case Field::kUnread:
        if (!checker.UnreadOffsetAt(position, field.name)) return false;
        break;
      case Field::kRecord:
        if (!checker.OffsetAt(position, field.element->size, field.name, &target)) return false;
        if (target != kNull && !CheckBelow<kLevel>(checker, *field.element, target, 1, depth)) return false;
        break;
      case Field::kEmbedded:
        if (!CheckBelow<kLevel>(checker, *field.element, position, 1, depth)) return false;
        break;
      case Field::kArray:
        if (!checker.ArrayAt(position, field.element->size, field.name, &count, &target)) return false;
        if (field.element->fieldCount != 0 && !CheckBelow<kLevel>(checker, *field.element, target, count, depth)) {
          return false;
        }
        break;
      case Field::kWords:
        if (!checker.ArrayAt(position, 4, field.name, &count, &target)) return false;
        break;
      case Field::kBytes:
        if (!checker.ArrayAt(position, 1, field.name, &count, &target)) return false;
        break;
      case Field::kCustom:
        if (!field.check(checker, at, position)) return false;
        break;
      default:
        return checker.Fail(field.name, position, "has an unknown kind");
    }
  }
  return true;
}

bool Walk(Checker& checker, const RecordSpec& spec, int64_t at, int depth);

// `count` records of one spec from `first` (inside the block), each with
// everything below it.
bool CheckRecords(Checker& checker, const RecordSpec& spec, int64_t first, uint32_t count, int depth) {
  const int64_t size = spec.size;
  switch (spec.level) {
    case 0:
      for (uint32_t e = 0; e < count; ++e) {
        if (!CheckFlat<0>(checker, spec, first + e * size)) return false;
      }
      return true;
    case 1:
      for (uint32_t e = 0; e < count; ++e) {
        if (!CheckFlat<1>(checker, spec, first + e * size)) return false;
      }
      return true;
    case 2:
      for (uint32_t e = 0; e < count; ++e) {
        if (!CheckFlat<2>(checker, spec, first + e * size)) return false;
      }
      return true;
    case 3:
      for (uint32_t e = 0; e < count; ++e) {
        if (!CheckFlat<3>(checker, spec, first + e * size)) return false;
      }
      return true;
    default:
      for (uint32_t e = 0; e < count; ++e) {
        if (!Walk(checker, spec, first + e * size, depth)) return false;
      }
      return true;
  }
}
static_assert(kMaxFlatLevel == 3, "CheckRecords unrolls every flat level");

bool Walk(Checker& checker, const RecordSpec& spec, int64_t at, int depth) {
  if (depth > kMaxDepth) return checker.Fail(spec.name, at, "nests too deep");
  return spec.fieldsInside ? CheckFields<kAnyLevel, false>(checker, spec, at, depth)
                           : CheckFields<kAnyLevel, true>(checker, spec, at, depth);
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
