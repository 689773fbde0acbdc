/*
 * Turns the text of a stream into table entries in one pass. ReadCsvKeyValues copies the stream
 * into a buffer, reads that back line by line and gives the line to CsvSplitLine. This calls
 * CsvReadField for the key and then, from the index that call returned, for the value.
 */
#include "runtime/io/csv_loader.h"

#include <cctype>
#include <memory>

#include "runtime/io/memory_stream.h"
#include "runtime/io/stream_reader.h"

namespace qon {

// Appends to out without clearing it. The result is one past the comma, or length + 1 when the
// line ran out first.
uint32_t CsvReadField(const StringBase& line, uint32_t start, StringBase& out) {
  const char* text = line.CStr();
  const uint32_t length = line.GetLength();
  uint32_t i = start;
  if (i < length && text[i] == '"') {
    ++i;
    while (i < length) {
      if (text[i] == '"') {
        if (i + 1 < length && text[i + 1] == '"') {
          out.AppendChar('"');
          i += 2;
          continue;
        }
        ++i;  // the closing quote
        break;
      }
      out.AppendChar(text[i++]);
    }
    while (i < length && text[i] != ',') ++i;  // anything before the comma is dropped
    return i + 1;
  }
  while (i < length && text[i] != ',') out.AppendChar(text[i++]);
  return i + 1;
}

bool CsvSplitLine(const StringBase& line, StringBase& key, StringBase& value) {
  const char* text = line.CStr();
  const uint32_t length = line.GetLength();
  uint32_t i = 0;
  while (i < length && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i >= length) {
    return false;
  }
  const uint32_t next = CsvReadField(line, i, key);
  // "nocomma" (length 7) and "keyonly," (length 8) both give 8 here, so one test covers both.
  if (next >= length) {
    return false;  // no comma, or nothing after it
  }
  CsvReadField(line, next, value);
  return true;
}

int32_t ReadCsvKeyValues(IStream* stream, SortedMap<String, String>& table) {
  const uint32_t size = stream->GetSize();
  std::unique_ptr<char[]> buffer(new char[size + 1]);
  // A short read (a file that shrank, a damaged member) uses only what arrived.
  const uint32_t got = stream->Read(buffer.get(), size);

  MemoryStream memory(buffer.get(), got, false);
  StreamReader<MemoryStream> reader;
  reader.Attach(&memory, true);
  String line;
  String key;
  String value;
  while (reader.ReadLine(line)) {
    // CsvReadField appends, so text left from the previous line would run into this one.
    key.Clear();
    value.Clear();
    if (!CsvSplitLine(line, key, value)) {
      continue;
    }
    const auto result = table.Insert(key, value);
    // A key already present is not inserted again; its value is overwritten at the position Insert
    // reports.
    if (!result.inserted && result.position < table.Count()) {
      table.ValueAt(result.position) = value;
    }
  }
  reader.Close();
  memory.Close();
  return 0;
}

}  // namespace qon
