#pragma once
// IniDocument: a small INI text ("[section]" lines, "key=value" lines) kept as
// its lines, so that writing a value changes only that value's line and every
// other line (comments, blank lines, unknown sections and keys) stays as it was.
// Section and key names match without regard to the case of ASCII letters;
// the first match wins when a name appears twice. Names and values are trimmed
// of blanks, tabs and carriage returns around them. A line keeps its text
// exactly (a Windows line end included); lines are written with "\n".
//
// Reading never fails on content: a line that is neither a section nor a key
// is kept and otherwise ignored. Files are replaced atomically (atomic_file.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class IniDocument {
 public:
  static constexpr uint64_t kMaxFileBytes = 1u << 20;  // a larger file is not a settings file

  void Parse(const char* text, size_t size);  // replaces the lines
  std::string Serialize() const;
  void Clear() { lines_.clear(); }
  size_t GetLineCount() const { return lines_.size(); }

  // The value's text, or null when the section or the key is missing. The
  // pointer lives until the document changes.
  const char* Find(const char* section, const char* key) const;
  // Replaces the key's line, else adds the key after the section's last key
  // line, else adds the section at the end with the key. False, with nothing
  // changed, for names or values that cannot stand on one line as themselves
  // (a line end anywhere, "=" or "]" in a name, an empty name).
  bool Set(const char* section, const char* key, const char* value);

  // False when the file is missing, unreadable or larger than kMaxFileBytes;
  // the document is then empty.
  bool Load(const char* path);
  // Writes the whole text atomically; false (the old file kept) when that fails.
  bool Save(const char* path) const;

 private:
  struct Line {
    std::string text;   // as read, without its line end
    int32_t kind = 0;   // 0 other, 1 section, 2 key
    std::string name;   // section or key name, trimmed
    std::string value;  // key lines: the value, trimmed
  };
  static Line Classify(std::string text);
  // Index of the section's line, or -1.
  int64_t FindSection(const char* section) const;
  // Index of the key's line inside the section starting at sectionLine, or -1.
  int64_t FindKey(int64_t sectionLine, const char* key) const;

  std::vector<Line> lines_;
};

}  // namespace platform
