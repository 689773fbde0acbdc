/*
 * Reads a packed column table and answers lookups by row, key or cell. Table::FromBytes copies the
 * data words and walks every row once with bounds checks; the later decoders repeat that walk
 * without checks and depend on it having passed. DecodeRow unpacks the integers and notes where
 * they end, and DecodeCells goes on from there through the strings and then the blocks. The
 * queries share one decoded row, held in the columns.
 */
#include "scene/table.h"

#include <bit>
#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_load_context.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_checker.h"
#include "scene/blob_load.h"
#include "scene/condition_program.h"
#include "scene/table_format.h"

using namespace table_format;

// String cells are read in place as bytes of the copied words.
static_assert(std::endian::native == std::endian::little, "string cells need little-endian words");

namespace {

// The bits of one packed value as the row decoder reads them: `bits` unread
// bits remain in `w`, the next word is words[*p].
uint32_t UnpackValue(const uint32_t* words, uint32_t* p, uint32_t* w, int32_t* bits, uint32_t width) {
  // With no bits left the shift would be by 32, which is undefined, hence the test. With 12 bits
  // left of 0x345ABCDE this gives 0x345.
  uint32_t c = *bits > 0 ? *w >> (32 - *bits) : 0;
  *bits -= static_cast<int32_t>(width);
  if (*bits < 0) {
    *w = words[(*p)++];
    // The new word's bits go above those already taken. For width 20 with 12 taken, *bits is -8,
    // so 0x12 moves up by 12 and the value becomes 0x12345, with 24 bits left over.
    c |= *w << (*bits + static_cast<int32_t>(width));
    *bits += 32;
  }
  // Width 0 makes the mask 0 and has read no word, so such a column's value is its base alone.
  return c & ((1u << (width & 31)) - 1u);
}

// A string ends in the first word whose top or bottom byte is 0.
bool EndsString(uint32_t word) { return (word >> 24) == 0 || (word & 0xFF) == 0; }

}  // namespace

// Stops at the first failure, and the partly filled table is then dropped. Names and words are
// copied, so the result does not need data to stay alive.
std::unique_ptr<Table> Table::FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error) {
  blob::Checker checker(data, size, file != nullptr ? file : "table");
  auto fail = [&](const char* field, int64_t at, const std::string& what) {
    checker.Fail(field, at, what);
    if (error != nullptr) *error = checker.Error();
    return nullptr;
  };
  auto failed = [&]() {
    if (error != nullptr) *error = checker.Error();
    return nullptr;
  };
  if (!checker.Record(0, kHeaderBytes, "Table.header")) return failed();
  uint32_t columnCount = 0, rowCount = 0, wordCount = 0;
  int64_t columnsAt = blob::kNull, rowsAt = blob::kNull, wordsAt = blob::kNull;
  if (!checker.Array(kColumns, kColumnBytes, "Table.columns", &columnCount, &columnsAt)) return failed();

  std::unique_ptr<Table> table(new Table());
  table->header0_ = checker.U32(kHeader0);
  table->columns_.resize(columnCount);
  for (uint32_t i = 0; i < columnCount; ++i) {
    const int64_t at = columnsAt + static_cast<int64_t>(i) * kColumnBytes;
    if (!checker.Text(at + kColumnName, "TableColumn.name")) return failed();
    TableColumn& column = table->columns_[i];
    const int32_t nameOffset = checker.I32(at + kColumnName);
    // The offset counts from its own field: 52 stored at byte 28 names the text at byte 80. An
    // offset of 0 leaves the name empty.
    if (nameOffset != 0) column.name = reinterpret_cast<const char*>(data + at + kColumnName + nameOffset);
    column.kind = checker.U32(at + kColumnKind);
    column.base = checker.I32(at + kColumnBase);
    column.kept = checker.U32(at + kColumnKept);
    column.width = checker.U32(at + kColumnWidth);
    // The decoder takes the width modulo 32 for its mask, so a width of 32 would turn each value
    // into 0.
    if (column.width > kMaxWidth) {
      return fail("TableColumn.width", at + kColumnWidth, "width " + std::to_string(column.width) + " is above 31");
    }
  }
  if (!checker.Array(kRows, 4, "Table.rows", &rowCount, &rowsAt)) return failed();
  if (!checker.Array(kData, 4, "Table.data", &wordCount, &wordsAt)) return failed();
  table->words_.resize(wordCount);
  for (uint32_t i = 0; i < wordCount; ++i) table->words_[i] = checker.U32(wordsAt + 4 * static_cast<int64_t>(i));
  table->rows_.resize(rowCount);

  // Every row decoded once with bounds: its packed words, strings and blocks
  // must lie in the data words, and each block must hold one whole condition program.
  const uint32_t* words = table->words_.data();
  for (uint32_t r = 0; r < rowCount; ++r) {
    const int64_t rowField = rowsAt + 4 * static_cast<int64_t>(r);
    const uint32_t start = checker.U32(rowField);
    table->rows_[r] = start;
    const std::string where = "row " + std::to_string(r) + " ";
    if (start > wordCount) return fail("Table.rows", rowField, where + "starts past the " + std::to_string(wordCount) + " data words");
    uint64_t bitsTotal = 0;
    for (const TableColumn& column : table->columns_) bitsTotal += column.width;
    const uint64_t packedWords = (bitsTotal + 31) / 32;
    // Two 20-bit columns take 40 bits, so 2 words; a row starting at word 1 of 2 is refused
    // because 1 + 2 > 2. The sum is 64-bit and cannot wrap for a large start.
    if (start + packedWords > wordCount) return fail("Table.rows", rowField, where + "packed values run past the data");
    uint32_t p = start, w = 0;
    int32_t bits = 0;
    std::vector<int32_t> values(columnCount);
    for (uint32_t c = 0; c < columnCount; ++c) {
      values[c] = static_cast<int32_t>(UnpackValue(words, &p, &w, &bits, table->columns_[c].width) +
                                       static_cast<uint32_t>(table->columns_[c].base));
    }
    for (uint32_t c = 0; c < columnCount; ++c) {
      // The strings of a row all come before its first block, each group in column order.
      // DecodeCells must keep the same order.
      if (table->columns_[c].kind != kKindString) continue;
      while (p < wordCount && !EndsString(words[p])) ++p;
      if (p >= wordCount) return fail("Table.rows", rowField, where + "string of column " + std::to_string(c) + " runs past the data");
      ++p;
    }
    for (uint32_t c = 0; c < columnCount; ++c) {
      if (table->columns_[c].kind != kKindWords || values[c] == 0) continue;
      const std::string cell = where + "block of column " + std::to_string(c);
      if (p >= wordCount) return fail("Table.rows", rowField, cell + " starts past the data");
      const uint64_t n = words[p];
      // Refusing n = 0 here is also what keeps the read of words[p + 1] below inside the data.
      if (n == 0 || p + 1 + n > wordCount) return fail("Table.rows", rowField, cell + " of " + std::to_string(n) + " words does not fit the data");
      const uint32_t programCount = words[p + 1];
      // The block length includes the word holding the program count, so a length of 2 leaves room
      // for a program of 1 word.
      if (static_cast<uint64_t>(programCount) + 1 > n) {
        return fail("Table.rows", rowField, cell + " counts " + std::to_string(programCount) + " words in a block of " + std::to_string(n));
      }
      std::string why;
      if (!CheckConditionProgram(words + p + 2, programCount, &why)) return fail("Table.rows", rowField, cell + ": " + why);
      p += 1 + static_cast<uint32_t>(n);
    }
  }
  return table;
}

void Table::DecodeRow(uint32_t row) {
  // Returning early for the row already held also keeps its cells, so repeated queries on one row
  // share one decode.
  if (row >= rows_.size() || static_cast<int32_t>(row) == decodedRow_) return;
  const uint32_t* words = words_.data();
  uint32_t p = rows_[row], w = 0;
  int32_t bits = 0;
  for (TableColumn& column : columns_) {
    column.value = static_cast<int32_t>(UnpackValue(words, &p, &w, &bits, column.width) + static_cast<uint32_t>(column.base));
    // Pointers from the row held before must not pass for this row's cells.
    column.cell = nullptr;
  }
  // UnpackValue has moved p past the last packed word, and the first string or block starts on the
  // next whole word.
  cellsAt_ = p;
  cellsDecoded_ = false;
  decodedRow_ = static_cast<int32_t>(row);
}

void Table::DecodeCells() {
  if (decodedRow_ < 0 || cellsDecoded_) return;
  const uint32_t* words = words_.data();
  uint32_t p = cellsAt_;
  for (TableColumn& column : columns_) {
    if (column.kind != kKindString) continue;
    column.cell = words + p;
    while (!EndsString(words[p])) ++p;
    ++p;
  }
  for (TableColumn& column : columns_) {
    if (column.kind != kKindWords || column.value == 0) continue;
    // Skips the length word, so cell[0] is the program count and the program follows, which is how
    // GetBlob hands them out.
    column.cell = words + p + 1;
    p += 1 + words[p];
  }
  cellsDecoded_ = true;
}

// With repeated keys the result is whichever match the halving meets first. A failed search leaves
// the decoded row as it was.
int32_t Table::FindRow(int32_t key) {
  if (columns_.empty()) return -1;
  // Column 0 is always the low bits of a row's first word, so the search reads
  // only the key; the row found is decoded whole for the queries that follow.
  const TableColumn& first = columns_[0];
  const uint32_t mask = (1u << (first.width & 31)) - 1u;
  uint32_t lo = 0, hi = static_cast<uint32_t>(rows_.size());
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    // A row whose columns all have width 0 may start at the very end of the data, where there is
    // no word to read.
    const uint32_t packed = first.width == 0 ? 0 : words_[rows_[mid]] & mask;
    const uint32_t value = packed + static_cast<uint32_t>(first.base);
    // The wrapped difference, as tables of object ids expect.
    const int32_t diff = static_cast<int32_t>(static_cast<uint32_t>(key) - value);
    if (diff < 0) {
      hi = mid;
    } else if (diff > 0) {
      lo = mid + 1;
    } else {
      DecodeRow(mid);
      return static_cast<int32_t>(mid);
    }
  }
  return -1;
}

int32_t Table::GetValue(uint32_t row, uint32_t column) {
  if (row >= rows_.size() || column >= columns_.size()) return 0;
  DecodeRow(row);
  return columns_[column].value;
}

// Leaves count and words untouched when it returns false. Otherwise words points into the table's
// own copy and stays valid for the table's lifetime, even after another row is decoded.
bool Table::GetBlob(uint32_t row, uint32_t column, uint32_t* count, const uint32_t** words) {
  if (row >= rows_.size() || column >= columns_.size() || columns_[column].kind != kKindWords) return false;
  DecodeRow(row);
  DecodeCells();
  const TableColumn& cell = columns_[column];
  if (cell.value == 0 || cell.cell == nullptr) return false;
  *count = cell.cell[0];
  *words = cell.cell + 1;
  return true;
}

// The text is not copied: it lies in the table's words and, like a block, outlasts a change of
// row.
const char* Table::GetText(uint32_t row, uint32_t column) {
  if (row >= rows_.size() || column >= columns_.size() || columns_[column].kind != kKindString) return nullptr;
  DecodeRow(row);
  DecodeCells();
  return reinterpret_cast<const char*>(columns_[column].cell);
}

void* LoadTableResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  if (name == nullptr) return nullptr;
  qon::ResourceBlob* loaded = qon::ReadResourceBlob(name->CStr(), context);
  if (loaded == nullptr) return nullptr;
  std::string error;
  std::unique_ptr<Table> table = Table::FromBytes(loaded->Data(), loaded->Size(), name->CStr(), &error);
  // The table and the error text are both copies, so the blob can be freed before the outcome is
  // tested, once for both paths.
  qon::FreeResourceBlob(loaded);
  if (!table) {
    qon::DebugLog("LoadTableResource: %s\n", error.c_str());
    if (context != nullptr) context->ReportFault(name->CStr(), blob::WithoutFileName(error, name->CStr()).c_str());
    return nullptr;
  }
  // Ownership passes to the caller as a plain pointer; FreeTableResource casts it back to Table so
  // that the destructor runs.
  return table.release();
}

void FreeTableResource(void* table) { delete static_cast<Table*>(table); }

// The descriptor is built on the first call, and later calls return the same object.
qon::TypeDescriptor& TableType() {
  static qon::TypeDescriptor descriptor("Table", "VraskResources", sizeof(Table), 0);
  return descriptor;
}
