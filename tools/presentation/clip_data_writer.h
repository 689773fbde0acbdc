#pragma once
// Writes a "clipdata" file from a readable source, one record a line:
//   top [parts=N entries=N items=N]          the header's 20-byte record
//   <kind> <key> [lists=N entries=N groups=N items=N parts=N]
// kind a..e picks the header array (12, 28, 32, 20 or 76-byte records); key is
// the record's first word (signed). The counts build the nested lists with
// zeroed words (every nested offset points inside the file). Blank lines and
// '#' lines are skipped. The layout is in docs/formats/clip-data.md.

#include <cstdint>
#include <string>
#include <vector>

namespace presentation_tools {

struct ClipRecordSource {
  int32_t key = 0;
  uint32_t lists = 0, entries = 0;  // 28-byte records: lists of 20-byte entries
  uint32_t groups = 0, items = 0;   // 28-byte records: groups of 16-byte items
  uint32_t parts = 0;               // 20-byte records: parts, each with `entries` and `items`
};

struct ClipDataSource {
  bool hasTop = false;
  ClipRecordSource top;
  std::vector<ClipRecordSource> arrays[5];  // 12, 28, 32, 20, 76-byte records
};

bool ParseClipDataSource(const std::string& source, ClipDataSource* clip, std::string* error);
std::vector<uint8_t> WriteClipData(const ClipDataSource& clip);

}  // namespace presentation_tools
