#pragma once
// Table: a compact column table ("table" resources), decoded one row at a time.
//
// Each row is a run of bit-packed integers (one per column, least significant
// bit first across 32-bit words), then one word-aligned string per string
// column, then one word block per word-block column whose value is not 0.
// The file is checked whole when it loads, every row decoded once with bounds,
// so later queries never leave the data; the Table keeps copies only.
//
// State: every query decodes its row into the column records, so values and
// cells read after a query belong to the row last decoded. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qon {
class ResourceManager;
class TypeDescriptor;
class ResourceLoadContext;
class String;
}  // namespace qon

struct TableColumn {
  std::string name;
  uint32_t kind = 0;           // 1 string, 2 word block, else integer
  int32_t base = 0;            // added to the packed bits (32-bit wrap)
  uint32_t kept = 0;           // the descriptor's fourth word, kept as stored
  uint32_t width = 0;          // 0 to 31 bits
  int32_t value = 0;           // of the decoded row
  // The decoded row's string (kind 1) or block content (kind 2); null when none.
  // Set by the first GetBlob or GetText on the row: the strings and blocks
  // are only walked when one of them is asked for.
  const uint32_t* cell = nullptr;
};

class Table {
 public:
  // Checks and copies a table file. Null, with "<file>: <field> at byte <n>:
  // <what>" in error, when the header, a column, a row or a cell does not fit,
  // a width is above 31, or a word-block cell is not a whole condition program.
  static std::unique_ptr<Table> FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error);

  int32_t FindRow(int32_t key);                          // binary search on column 0 (rows ascending); -1 when absent
  int32_t GetValue(uint32_t row, uint32_t column);       // 0 for a row or column out of range
  // The word block of a cell: false when its value is 0 (or out of range);
  // else its first word as the count and the words after it.
  bool GetBlob(uint32_t row, uint32_t column, uint32_t* count, const uint32_t** words);
  const char* GetText(uint32_t row, uint32_t column);    // a string cell's text; null when not a string column
  void DecodeRow(uint32_t row);                          // makes the columns hold the row's values (no-op out of range)

  uint32_t GetHeader0() const { return header0_; }
  uint32_t GetColumnCount() const { return static_cast<uint32_t>(columns_.size()); }
  uint32_t GetRowCount() const { return static_cast<uint32_t>(rows_.size()); }
  const TableColumn& GetColumn(uint32_t column) const { return columns_[column]; }  // column < count
  int32_t GetDecodedRow() const { return decodedRow_; }

 private:
  Table() = default;
  void DecodeCells();  // the decoded row's string and block cells

  uint32_t header0_ = 0;
  std::vector<TableColumn> columns_;
  std::vector<uint32_t> rows_;   // each row's first word in words_
  std::vector<uint32_t> words_;  // private copy of the data words
  int32_t decodedRow_ = -1;
  uint32_t cellsAt_ = 0;       // the decoded row's first word after its packed values
  bool cellsDecoded_ = false;
};

// The "table" resource: the file read whole through the load context, checked,
// turned into a Table; the block is freed. Null on any failure.
void* LoadTableResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeTableResource(void* table);
qon::TypeDescriptor& TableType();  // "VraskResources::Table"
