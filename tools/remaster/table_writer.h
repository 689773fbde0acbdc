#pragma once
// The data table writer: a table file (docs/formats/data-table.md) from a CSV
// source such as demo/hints/objects.table.csv. The first line names the
// columns, "name" or "name:int", "name:string", "name:condition"; each further
// line is a row. Integer columns get the smallest base and width that hold
// their values; condition cells are written in the condition language and
// become word blocks (an empty cell has none). Rows are sorted by column 0.

#include <cstdint>
#include <string>
#include <vector>

// The table file's bytes from the CSV text. False with a message naming the
// line and column when a cell does not parse, a row has the wrong number of
// cells, two rows share a key, or an integer column's values span 32 bits.
bool WriteTableFromCsv(const std::string& csv, std::vector<uint8_t>* out, std::string* error);

// The table as the reader sees it, one line per row, cells as CSV (for dump).
// False with the reader's message when the bytes are not a table.
bool DumpTable(const std::vector<uint8_t>& bytes, const char* file, std::string* text, std::string* error);
