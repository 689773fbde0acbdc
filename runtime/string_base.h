#pragma once
// qon::StringBase: the head shared by every string of the program.
//
// A bounded, byte-oriented text that caches its name hash and its length.
// Writes through StringBase never grow the buffer: text that does not fit is
// cut at the capacity without report. Growth belongs to qon::String.
//
// What must stay true:
//   - data is always NUL-terminated and holds capacity + 1 bytes;
//   - a non-zero hash equals qon::HashName of the current text; every change
//     of the text clears it, except a whole-string copy, which takes the
//     source's hash along with the text;
//   - length 0xFFFF means "not known" (someone wrote through
//     GetWritableBuffer) and is recomputed on the next query.

#include <cstdint>

namespace qon {

class StringBase {
 public:
  static constexpr uint16_t kUnknownLength = 0xFFFF;
  static constexpr uint16_t kWholeText = 0xFFFF;  // as a count: up to the text's NUL

  StringBase(const StringBase&) = delete;
  StringBase& operator=(const StringBase& other);  // Assign(other): cut at this capacity
  StringBase& operator=(const char* text);         // Assign(text): cut at this capacity

  char* At(uint16_t index);  // pointer to the character at index (index <= capacity)
  const char* At(uint16_t index) const;
  uint16_t GetLength() const;  // recomputes once after GetWritableBuffer
  bool IsEmpty() const;
  char* End();  // the terminating NUL
  const char* End() const;
  uint16_t GetCapacity() const { return capacity_; }
  const char* CStr() const { return data_; }
  operator const char*() const { return data_; }

  void Clear();
  char* GetWritableBuffer();  // caller writes at most capacity characters and a NUL; length and hash go stale
  uint32_t GetHash() const;   // HashName of the text, computed once; 0 for the empty text

  // The core write: from `position` (<= length) copies `n` characters of
  // `text` or up to its NUL, cut at the capacity. n = 0 cuts the text at
  // `position`. The source may lie inside this string's own buffer.
  void WriteAt(uint16_t position, const char* text, uint16_t n);

  void Append(const char* text);  // null is ignored
  void Append(const char* text, uint16_t n);
  void Append(const StringBase& other);
  void AppendChar(char c);  // does nothing on a full string

  void Assign(const char* text);  // null assigns the empty text
  void Assign(const char* text, uint16_t n);
  void Assign(const StringBase& other);  // takes the source's hash when the whole text fitted
  void AssignPrefix(const StringBase& other, uint16_t n);
  void AssignChar(char c);

  const char* Find(const char* text) const;  // null needle: null; empty needle: the start
  const char* Find(const StringBase& other) const;
  const char* FindFirstOf(const char* set) const;  // null when the set or the text is empty
  const char* FindLast(char c) const;

 protected:
  StringBase(char* buffer, uint16_t capacity);  // buffer holds capacity + 1 bytes
  ~StringBase() = default;

  mutable uint32_t hash_;
  mutable uint16_t length_;
  uint16_t capacity_;
  char* data_;
};

}  // namespace qon
