/*
 * Builds a binary data table from CSV text and prints a built table back as CSV. The first line
 * that is not skipped names the columns and their kinds; the rows after it are checked, sorted by
 * key and measured, so that each integer column takes just the bits its range needs. Each row then
 * becomes a run of 32-bit words: packed integers and condition flags first, then strings, then
 * condition programs. The measuring needs all rows, so nothing is packed before the last line is
 * read.
 */
#include "tools/remaster/table_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "scene/table.h"
#include "scene/table_format.h"
#include "tools/remaster/blob_writer.h"
#include "tools/remaster/condition_assembler.h"

using namespace table_format;

namespace {

enum class Kind { kInt, kString, kCondition };

// An integer cell is stored as value minus base in width bits. A width of 0 means that the column
// adds nothing to the packed bits, as for strings and for integer columns with one value
// throughout.
struct SourceColumn {
  std::string name;
  Kind kind = Kind::kInt;
  int32_t base = 0;
  uint32_t width = 0;
};

// The three vectors run parallel to the columns. The line number stays with the row through
// sorting, for the duplicate-key message.
struct SourceRow {
  uint32_t line = 0;
  std::vector<int64_t> values;               // integer cells; 1/0 for condition cells
  std::vector<std::string> texts;            // the cells as written
  std::vector<std::vector<uint32_t>> programs;  // condition cells
};

// One CSV line into cells: commas separate, double quotes protect commas and
// line text, "" is one quote. A trailing carriage return is dropped.
bool SplitCsvLine(const std::string& line, std::vector<std::string>* cells) {
  cells->clear();
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells->push_back(cell);
      cell.clear();
    } else if (c != '\r') {
      cell += c;
    }
  }
  // The last cell has no comma after it, so it is added here; "1,," gives three cells, two of them
  // empty.
  cells->push_back(cell);
  return !quoted;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// An empty cell counts as 0. Values from -2147483648 to 4294967295 are accepted, and the upper
// half wraps to negative: 3000000000 becomes -1294967296.
bool ParseInt(const std::string& text, int64_t* value) {
  const std::string t = Trim(text);
  if (t.empty()) {
    *value = 0;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > UINT32_MAX) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(v));  // 0xFFFFFFFF reads as -1
  return true;
}

// The number of bits needed to hold range: 0 needs 0, 1 needs 1, and 5 needs 3. The test against
// 64 comes first because a shift by the full width is undefined.
uint32_t BitsFor(uint64_t range) {
  uint32_t bits = 0;
  while (bits < 64 && (range >> bits) != 0) ++bits;
  return bits;
}

}  // namespace

// *out is assigned only at the end, so a failed call leaves it as it was.
bool WriteTableFromCsv(const std::string& csv, std::vector<uint8_t>* out, std::string* error) {
  auto fail = [&](uint32_t line, const std::string& what) {
    if (error != nullptr) *error = "table source line " + std::to_string(line) + ": " + what;
    return false;
  };
  std::vector<SourceColumn> columns;
  std::vector<SourceRow> rows;
  size_t pos = 0;
  uint32_t lineNumber = 0;
  std::vector<std::string> cells;
  while (pos < csv.size()) {
    size_t end = csv.find('\n', pos);
    if (end == std::string::npos) end = csv.size();
    const std::string line = csv.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    if (!SplitCsvLine(line, &cells)) return fail(lineNumber, "a quoted cell does not end");
    // No columns yet means that this is the header line. A column without a colon is an int
    // column; blanks around the name and the kind are dropped.
    if (columns.empty()) {
      for (const std::string& cell : cells) {
        SourceColumn column;
        const std::string text = Trim(cell);
        const size_t colon = text.find(':');
        column.name = Trim(text.substr(0, colon));
        const std::string kind = colon == std::string::npos ? "int" : Trim(text.substr(colon + 1));
        if (kind == "int") {
          column.kind = Kind::kInt;
        } else if (kind == "string") {
          column.kind = Kind::kString;
        } else if (kind == "condition") {
          column.kind = Kind::kCondition;
        } else {
          return fail(lineNumber, "column \"" + column.name + "\" has unknown kind \"" + kind + "\"");
        }
        if (column.name.empty()) return fail(lineNumber, "a column has no name");
        columns.push_back(column);
      }
      if (columns[0].kind != Kind::kInt) return fail(lineNumber, "the first column (the key) must be an int column");
      continue;
    }
    // Checked before the loop below, which indexes the cells by column number.
    if (cells.size() != columns.size()) {
      return fail(lineNumber, std::to_string(cells.size()) + " cells for " + std::to_string(columns.size()) + " columns");
    }
    SourceRow row;
    row.line = lineNumber;
    row.values.resize(columns.size());
    row.programs.resize(columns.size());
    row.texts = cells;
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string where = "column \"" + columns[c].name + "\": ";
      switch (columns[c].kind) {
        case Kind::kInt:
          if (!ParseInt(cells[c], &row.values[c])) return fail(lineNumber, where + "\"" + cells[c] + "\" is not a 32-bit integer");
          break;
        case Kind::kString:
          // Strings are stored up to a zero terminator, so a zero byte inside one would cut it
          // short for a reader.
          if (cells[c].find('\0') != std::string::npos) return fail(lineNumber, where + "a string holds a zero byte");
          break;
        case Kind::kCondition: {
          std::string why;
          if (!AssembleCondition(cells[c], &row.programs[c], &why)) return fail(lineNumber, where + why);
          // For a condition the value is just a flag that tells whether a program follows in the
          // row's data.
          row.values[c] = row.programs[c].empty() ? 0 : 1;
          break;
        }
      }
    }
    rows.push_back(std::move(row));
  }
  if (columns.empty()) return fail(lineNumber, "no header line");

  std::stable_sort(rows.begin(), rows.end(), [](const SourceRow& a, const SourceRow& b) { return a.values[0] < b.values[0]; });
  for (size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].values[0] == rows[r - 1].values[0]) {
      return fail(rows[r].line, "key " + std::to_string(rows[r].values[0]) + " is also on line " + std::to_string(rows[r - 1].line));
    }
  }
  // Integer columns: base = the smallest value, width = the bits of the range.
  for (size_t c = 0; c < columns.size(); ++c) {
    SourceColumn& column = columns[c];
    if (column.kind == Kind::kString) continue;
    if (column.kind == Kind::kCondition) {
      column.width = 1;
      continue;
    }
    // Without rows there is no smallest value, so base and width stay 0.
    if (rows.empty()) continue;
    int64_t low = rows[0].values[c], high = low;
    for (const SourceRow& row : rows) {
      low = std::min(low, row.values[c]);
      high = std::max(high, row.values[c]);
    }
    column.base = static_cast<int32_t>(low);
    // The subtraction is done in 64 bits because the range of two 32-bit values may not fit in 32.
    // The values -1 and 2147483647 differ by 2147483648, which takes 32 bits and is too wide.
    column.width = BitsFor(static_cast<uint64_t>(high - low));
    if (column.width > kMaxWidth) return fail(lineNumber, "column \"" + column.name + "\" spans more than 31 bits");
  }

  // The data words, row after row.
  std::vector<uint32_t> data;
  std::vector<uint32_t> starts;
  for (const SourceRow& row : rows) {
    // A row is found by the index of its first word in data, since strings and programs make rows
    // differ in length.
    starts.push_back(static_cast<uint32_t>(data.size()));
    uint64_t acc = 0;
    uint32_t used = 0;
    bool any = false;
    for (size_t c = 0; c < columns.size(); ++c) {
      const uint32_t width = columns[c].width;
      if (width == 0) continue;
      const uint64_t bits = static_cast<uint64_t>(row.values[c] - columns[c].base) & ((1ull << width) - 1);
      // Fields fill the word from its low bit up. With keys 100 and 101 and verbs 1 and 2, each
      // column takes one bit; the row with key 101, a condition and verb 2 packs to binary 111,
      // which is 7. Fewer than 32 bits are pending before each step, so a field of up to 31 bits
      // fits in the 64-bit accumulator.
      acc |= bits << used;
      used += width;
      any = true;
      if (used >= 32) {
        data.push_back(static_cast<uint32_t>(acc));
        acc >>= 32;
        used -= 32;
      }
    }
    // Writes the last, partly filled word. Bits that ended exactly on a word boundary are already
    // out, so no empty word is added.
    if (any && used > 0) data.push_back(static_cast<uint32_t>(acc));
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].kind != Kind::kString) continue;
      const std::string& text = row.texts[c];
      const size_t words = text.size() / 4 + 1;  // the terminator always fits in the last word
      // "abc" takes one word and "abcd" takes two, the second being all zero.
      for (size_t w = 0; w < words; ++w) {
        uint32_t word = 0;
        for (size_t b = 0; b < 4; ++b) {
          const size_t i = 4 * w + b;
          // The first character goes into the low byte, so "abc" becomes 0x00636261. The cast to
          // uint8_t keeps a byte above 0x7F from being sign-extended over the rest of the word.
          if (i < text.size()) word |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * b);
        }
        data.push_back(word);
      }
    }
    for (size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].kind != Kind::kCondition || row.programs[c].empty()) continue;
      const std::vector<uint32_t>& program = row.programs[c];
      // Two counts precede the program: the number of words that follow this one, then the
      // program's own length. A program of three words is stored as 4, 3 and the three words.
      data.push_back(static_cast<uint32_t>(program.size() + 1));
      data.push_back(static_cast<uint32_t>(program.size()));
      data.insert(data.end(), program.begin(), program.end());
    }
  }

  blob::Writer w;
  const uint32_t header = w.Record(kHeaderBytes);
  const uint32_t first = w.Array(header + kColumns, static_cast<uint32_t>(columns.size()), kColumnBytes);
  for (size_t c = 0; c < columns.size(); ++c) {
    const uint32_t at = first + static_cast<uint32_t>(c) * kColumnBytes;
    w.U32(at + kColumnKind, columns[c].kind == Kind::kString ? kKindString : columns[c].kind == Kind::kCondition ? kKindWords : 0);
    w.I32(at + kColumnBase, columns[c].base);
    w.U32(at + kColumnWidth, columns[c].width);
  }
  for (size_t c = 0; c < columns.size(); ++c) w.Text(first + static_cast<uint32_t>(c) * kColumnBytes + kColumnName, columns[c].name);
  w.Words(header + kRows, starts);
  w.Words(header + kData, data);
  *out = w.Take();
  return true;
}

// Loads the bytes through the table reader, so a table that it refuses gives false with its
// message, and *text stays unchanged.
bool DumpTable(const std::vector<uint8_t>& bytes, const char* file, std::string* text, std::string* error) {
  std::unique_ptr<Table> table = Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), file, error);
  if (!table) return false;
  std::string out;
  for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
    const TableColumn& column = table->GetColumn(c);
    // An int column gets no suffix, which the header parser above reads as int again.
    out += (c ? "," : "") + column.name +
           (column.kind == kKindString ? ":string" : column.kind == kKindWords ? ":condition" : "");
  }
  out += "\n";
  for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
    for (uint32_t c = 0; c < table->GetColumnCount(); ++c) {
      if (c) out += ",";
      const uint32_t kind = table->GetColumn(c).kind;
      if (kind == kKindString) {
        std::string cell = table->GetText(r, c);
        std::string quoted = "\"";
        // Inner quotes are doubled and the cell is always quoted, so SplitCsvLine gets the same
        // string back even when it contains commas.
        for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += quoted + "\"";
      } else if (kind == kKindWords) {
        uint32_t count = 0;
        const uint32_t* words = nullptr;
        // A row without a program leaves the cell empty, which is how the source writes a missing
        // condition.
        if (table->GetBlob(r, c, &count, &words)) out += DisassembleCondition(words, count);
      } else {
        out += std::to_string(table->GetValue(r, c));
      }
    }
    out += "\n";
  }
  *text = out;
  return true;
}
