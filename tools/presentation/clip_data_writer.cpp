/*
 * Builds clip data from a description of its shape: each source line gives a key and counts, and
 * the nested arrays are made to those counts. ParseClipDataSource gathers the records by kind,
 * then WriteClipData writes the header, the optional top record and the five arrays in order a to
 * e. WriteRecord and WriteParts add the nested arrays.
 */
#include "tools/presentation/clip_data_writer.h"

#include <cstdlib>
#include <sstream>

#include "scene/clip_data.h"
#include "tools/remaster/blob_writer.h"

namespace presentation_tools {

namespace {

// A 20-byte record's parts: each with its entries (20 bytes) and items (16 bytes).
void WriteParts(blob::Writer& w, uint32_t field, const ClipRecordSource& record) {
  // With parts=2 entries=3 items=1 each part gets its own arrays, so the file gains 6 entries and
  // 2 items.
  const uint32_t parts = w.Array(field, record.parts, 20);
  for (uint32_t p = 0; p < record.parts; ++p) {
    const uint32_t part = parts + p * 20;
    w.Array(part + 0, record.entries, 20);
    w.Array(part + 8, record.items, 16);
  }
}

// kind is the array index, so 1 is letter b and 3 is d. For the other kinds only the key is
// written.
void WriteRecord(blob::Writer& w, uint32_t kind, uint32_t at, const ClipRecordSource& record) {
  w.I32(at, record.key);
  if (kind == 1) {  // 28 bytes: lists and groups
    const uint32_t lists = w.Array(at + 12, record.lists, 8);
    for (uint32_t l = 0; l < record.lists; ++l) w.Array(lists + l * 8, record.entries, 20);
    const uint32_t groups = w.Array(at + 20, record.groups, 16);
    for (uint32_t g = 0; g < record.groups; ++g) w.Array(groups + g * 16 + 8, record.items, 16);
  } else if (kind == 3) {  // 20 bytes: parts
    WriteParts(w, at + 12, record);
  }
}

// Returns false both for another name and for a bad number, which lets the caller try the names in
// turn. "parts=1000" passes, while "parts=1001" and "parts=2x" do not.
bool ParseCount(const std::string& word, const char* name, uint32_t* value) {
  const std::string prefix = std::string(name) + "=";
  if (word.compare(0, prefix.size(), prefix) != 0) return false;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(word.c_str() + prefix.size(), &end, 10);
  if (*end != 0 || parsed > 1000) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

}  // namespace

bool ParseClipDataSource(const std::string& source, ClipDataSource* clip, std::string* error) {
  *clip = ClipDataSource();
  std::istringstream lines(source);
  std::string line;
  // Blank and comment lines still advance number, so messages give the line as an editor shows it.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') continue;
    ClipRecordSource record;
    const bool top = kind == "top";
    if (!top) {
      std::string key;
      char* end = nullptr;
      // The comma expression stores the key and then tests that strtol used the whole word. Base 0
      // also takes hex: "0x10" is 16 and "-1" stays negative.
      if (kind.size() != 1 || kind[0] < 'a' || kind[0] > 'e' || !(words >> key) ||
          (record.key = static_cast<int32_t>(std::strtol(key.c_str(), &end, 0)), *end != 0)) {
        *error = "line " + std::to_string(number) + ": expected top, or a..e and the record's key";
        return false;
      }
    }
    for (std::string word; words >> word;) {
      if (!ParseCount(word, "lists", &record.lists) && !ParseCount(word, "entries", &record.entries) &&
          !ParseCount(word, "groups", &record.groups) && !ParseCount(word, "items", &record.items) &&
          !ParseCount(word, "parts", &record.parts)) {
        *error = "line " + std::to_string(number) + ": unknown count " + word + " (or above 1000)";
        return false;
      }
    }
    if (top) {
      // A later top line replaces an earlier one, while lettered records add up in source order.
      clip->hasTop = true;
      clip->top = record;
    } else {
      clip->arrays[kind[0] - 'a'].push_back(record);
    }
  }
  return true;
}

std::vector<uint8_t> WriteClipData(const ClipDataSource& clip) {
  blob::Writer w;
  const uint32_t header = w.Record(clip_data::kHeaderSize);
  if (clip.hasTop) {
    const uint32_t top = w.Follow(header + clip_data::kTopRecord, 20);
    // The parts field is at +12 here as in a kind d record, so both share WriteParts.
    WriteParts(w, top + 12, clip.top);
  }
  for (uint32_t kind = 0; kind < 5; ++kind) {
    const std::vector<ClipRecordSource>& records = clip.arrays[kind];
    const uint32_t size = clip_data::kRecordSizes[kind];
    // Records of one kind lie side by side, so record i is found from first and size alone.
    const uint32_t first = w.Array(header + clip_data::kArrays[kind], static_cast<uint32_t>(records.size()), size);
    for (size_t i = 0; i < records.size(); ++i) WriteRecord(w, kind, first + static_cast<uint32_t>(i) * size, records[i]);
  }
  return w.Take();
}

}  // namespace presentation_tools
