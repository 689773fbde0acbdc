/*
 * Turns a text list of fonts into a little-endian binary directory, in two steps joined by a
 * vector of entries. Parsing checks each line and stops at the first bad one, leaving the entries
 * before it in the vector. Writing puts a count ahead of fixed-size records. Both steps return
 * false with a message.
 */
#include "tools/presentation/font_directory_writer.h"

#include <cstring>
#include <sstream>

#include "runtime/byte_order.h"

namespace presentation_tools {

namespace {

// Base 0 takes the radix from the prefix, so 30 and 0x1E are equal. The end check refuses "12x",
// and "-1" wraps to a huge value that the limit refuses.
bool ParseNumber(const std::string& text, uint32_t limit, uint32_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
  if (*end != 0 || parsed > limit) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

}  // namespace

bool ParseFontDirectorySource(const std::string& source, std::vector<FontDirectoryEntry>* entries,
                              std::string* error) {
  entries->clear();
  std::istringstream lines(source);
  std::string line;
  // Skipped lines are counted too, so the number matches the source.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::istringstream words(line);
    std::string face, style, size, name, extra;
    if (!(words >> face) || face[0] == '#') continue;
    uint32_t values[3];
    // A missing word leaves its string empty, which the checks below refuse; a fifth word lands in
    // extra.
    words >> style >> size >> name;
    if (!ParseNumber(face, 0xFF, &values[0]) || !ParseNumber(style, 0xFF, &values[1]) ||
        !ParseNumber(size, 0xFFFF, &values[2]) || name.empty() || (words >> extra)) {
      *error = "line " + std::to_string(number) + ": expected <face 0-255> <style 0-255> <size 0-65535> <name>";
      return false;
    }
    // The field must also hold the terminating zero.
    if (name.size() >= FontDirectory::kNameBytes) {
      *error = "line " + std::to_string(number) + ": the name is longer than 31 characters";
      return false;
    }
    FontDirectoryEntry entry;
    entry.face = static_cast<uint8_t>(values[0]);
    entry.style = static_cast<uint8_t>(values[1]);
    entry.size = static_cast<uint16_t>(values[2]);
    std::memcpy(entry.name, name.c_str(), name.size() + 1);
    entries->push_back(entry);
  }
  return true;
}

bool WriteFontDirectory(const std::vector<FontDirectoryEntry>& entries, std::vector<uint8_t>* bytes,
                        std::string* error) {
  // Zero filling supplies the header's and names' unused bytes.
  bytes->assign(FontDirectory::kHeaderBytes + entries.size() * FontDirectory::kEntryBytes, 0);
  qon::StoreLE32(bytes->data(), static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const FontDirectoryEntry& entry = entries[i];
    // The strlen below relies on this terminator.
    if (std::memchr(entry.name, 0, FontDirectory::kNameBytes) == nullptr) {
      *error = "entry " + std::to_string(i) + ": the name does not end within 32 bytes";
      return false;
    }
    uint8_t* record = bytes->data() + FontDirectory::kHeaderBytes + i * FontDirectory::kEntryBytes;
    record[0] = entry.face;
    record[1] = entry.style;
    qon::StoreLE16(record + 2, entry.size);
    std::memcpy(record + 4, entry.name, std::strlen(entry.name));
  }
  return true;
}

}  // namespace presentation_tools
