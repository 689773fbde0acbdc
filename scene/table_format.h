#pragma once
// The data table file ("table" resources such as "hints/objects.table.csv"):
// shared by the reader (scene/table.*) and the writer (tools/remaster/table_writer.*).
// Layout in docs/formats/data-table.md.

#include <cstdint>

namespace table_format {

inline constexpr uint32_t kHeaderBytes = 28;  // header0, columns {count, off}, rows {count, off}, data {count, off}
inline constexpr uint32_t kColumnBytes = 20;  // off name, kind, base, kept word, width
inline constexpr uint32_t kMaxWidth = 31;

inline constexpr uint32_t kKindString = 1;
inline constexpr uint32_t kKindWords = 2;  // a word block; in this system a condition program

// Header fields.
inline constexpr uint32_t kHeader0 = 0;
inline constexpr uint32_t kColumns = 4;
inline constexpr uint32_t kRows = 12;
inline constexpr uint32_t kData = 20;

// Column descriptor fields.
inline constexpr uint32_t kColumnName = 0;
inline constexpr uint32_t kColumnKind = 4;
inline constexpr uint32_t kColumnBase = 8;
inline constexpr uint32_t kColumnKept = 12;
inline constexpr uint32_t kColumnWidth = 16;

}  // namespace table_format
