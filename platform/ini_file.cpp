/*
 * Cuts text into lines at '\n', works out once for each whether it is a section, a key or neither,
 * and answers lookups by scanning from the top. A line holds both its raw text and the name and
 * value taken from it: lookups read the latter, Serialize only the former. Set keeps the two in
 * step by building its lines through Classify, as Parse does. Load feeds a file's bytes to Parse,
 * and Save hands Serialize's result to the atomic writer.
 */
#include "platform/ini_file.h"

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file.h"

namespace platform {

namespace {

// A carriage return before a line end counts as a blank, so Windows line ends
// read as any other.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The range is half-open, and one of blanks alone shrinks to an empty string. In "[ display ]" the
// range 1 to 10 narrows to 2 to 9, giving "display".
std::string Trim(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Folds A to Z by hand, so the locale has no say and bytes outside ASCII must match exactly.
bool SameName(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A name that reads back as itself: not empty, no line end, not starting a
// comment, no blank around it and not the character that ends it.
bool IsWritableName(const char* name, const char* ender) {
  if (name == nullptr || name[0] == 0 || name[0] == ';' || name[0] == '#' || name[0] == '[') return false;
  const size_t length = std::strlen(name);
  if (IsBlank(name[0]) || IsBlank(name[length - 1])) return false;
  return std::strpbrk(name, "\r\n") == nullptr && std::strpbrk(name, ender) == nullptr;
}

}  // namespace

IniDocument::Line IniDocument::Classify(std::string text) {
  Line line;
  line.text = std::move(text);
  const std::string& t = line.text;
  size_t begin = 0;
  // A byte-order mark ahead of the first line does not belong to its name.
  if (t.size() >= 3 && static_cast<uint8_t>(t[0]) == 0xEF && static_cast<uint8_t>(t[1]) == 0xBB &&
      static_cast<uint8_t>(t[2]) == 0xBF) {
    begin = 3;
  }
  while (begin < t.size() && IsBlank(t[begin])) ++begin;
  if (begin == t.size() || t[begin] == ';' || t[begin] == '#') return line;
  // A heading with no ']' stays an ordinary line, even with an '=' in it, so keys below it still
  // belong to the section above. Text after the ']' is ignored.
  if (t[begin] == '[') {
    const size_t close = t.find(']', begin + 1);
    if (close != std::string::npos) {
      line.kind = 1;
      line.name = Trim(t, begin + 1, close);
    }
    return line;
  }
  const size_t equals = t.find('=', begin);
  if (equals == std::string::npos) return line;
  line.name = Trim(t, begin, equals);
  if (line.name.empty()) return line;
  line.kind = 2;
  line.value = Trim(t, equals + 1, t.size());
  return line;
}

void IniDocument::Parse(const char* text, size_t size) {
  lines_.clear();
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && text[end] != '\n') ++end;
    lines_.push_back(Classify(std::string(text + start, end - start)));
    // Steps over the line end. After a final '\n' start equals size, so no empty line is added.
    start = end + 1;
  }
}

std::string IniDocument::Serialize() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.text;
    text += '\n';
  }
  return text;
}

int64_t IniDocument::FindSection(const char* section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == 1 && SameName(lines_[i].name, section)) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t IniDocument::FindKey(int64_t sectionLine, const char* key) const {
  // Stops at the next heading. As FindSection takes the first match, keys under a repeated heading
  // are never found.
  for (size_t i = static_cast<size_t>(sectionLine) + 1; i < lines_.size() && lines_[i].kind != 1; ++i) {
    if (lines_[i].kind == 2 && SameName(lines_[i].name, key)) return static_cast<int64_t>(i);
  }
  return -1;
}

const char* IniDocument::Find(const char* section, const char* key) const {
  const int64_t sectionLine = FindSection(section);
  if (sectionLine < 0) return nullptr;
  const int64_t keyLine = FindKey(sectionLine, key);
  return keyLine < 0 ? nullptr : lines_[static_cast<size_t>(keyLine)].value.c_str();
}

bool IniDocument::Set(const char* section, const char* key, const char* value) {
  if (!IsWritableName(section, "]") || !IsWritableName(key, "=") || value == nullptr ||
      std::strpbrk(value, "\r\n") != nullptr) {
    return false;
  }
  // Built before lines_ changes, so value may be a pointer that Find returned from this document.
  // Replacing a line drops its old spacing, name spelling and carriage return.
  Line line = Classify(std::string(key) + "=" + value);
  int64_t sectionLine = FindSection(section);
  if (sectionLine < 0) {
    lines_.push_back(Classify("[" + std::string(section) + "]"));
    lines_.push_back(std::move(line));
    return true;
  }
  const int64_t keyLine = FindKey(sectionLine, key);
  if (keyLine >= 0) {
    lines_[static_cast<size_t>(keyLine)] = std::move(line);
    return true;
  }
  // After the section's last key, ahead of any blank lines or comments that
  // lead into the next section.
  size_t insertAt = static_cast<size_t>(sectionLine) + 1;
  // With a heading at 0, a key at 1, a blank at 2 and the next heading at 3, insertAt goes from 1
  // to 2. A section without keys gets the new one right below its heading.
  for (size_t i = insertAt; i < lines_.size() && lines_[i].kind != 1; ++i) {
    if (lines_[i].kind == 2) insertAt = i + 1;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
  return true;
}

bool IniDocument::Load(const char* path) {
  lines_.clear();
  File file;
  if (path == nullptr || !file.Open(path, true, false, FileCreation::kOpenExisting)) return false;
  uint64_t size = 0;
  if (!file.GetSize(&size) || size > kMaxFileBytes) return false;
  std::string text(static_cast<size_t>(size), '\0');
  // A short read fails as a whole, so part of a file is never parsed as settings.
  if (file.ReadAt(0, text.data(), size) != size) return false;
  Parse(text.data(), text.size());
  return true;
}

bool IniDocument::Save(const char* path) const {
  const std::string text = Serialize();
  return WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace platform
