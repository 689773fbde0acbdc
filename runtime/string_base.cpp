/*
 * Implements bounded text editing and searching over a buffer that the derived string supplies.
 * Apart from AppendChar and the shortcuts for null or own text, the Assign and Append forms only
 * choose a position and a count for WriteAt, which does the cutting, copying and terminating.
 * Length and hash are caches that const queries may fill in, so even readers of one string can
 * write to it.
 */
#include "runtime/string_base.h"

#include <cassert>
#include <cstring>

#include "runtime/hash_name.h"

namespace qon {

StringBase::StringBase(char* buffer, uint16_t capacity) : hash_(0), length_(0), capacity_(capacity), data_(buffer) {
  data_[0] = '\0';
}

StringBase& StringBase::operator=(const StringBase& other) {
  Assign(other);
  return *this;
}

StringBase& StringBase::operator=(const char* text) {
  Assign(text);
  return *this;
}

char* StringBase::At(uint16_t index) {
  assert(index <= capacity_);
  return data_ + index;
}

const char* StringBase::At(uint16_t index) const {
  assert(index <= capacity_);
  return data_ + index;
}

uint16_t StringBase::GetLength() const {
  if (length_ == kUnknownLength) {
    // A writer that ignored the capacity must not make us read past the buffer.
    const size_t length = strnlen(data_, capacity_);
    // With no NUL among the first capacity_ bytes, length equals capacity_ and this lands in the
    // spare last byte.
    data_[length] = '\0';
    length_ = static_cast<uint16_t>(length);
  }
  return length_;
}

// Looks at the text and not at length_, so it also holds while the length is unknown.
bool StringBase::IsEmpty() const { return data_[0] == '\0'; }

char* StringBase::End() { return data_ + GetLength(); }

const char* StringBase::End() const { return data_ + GetLength(); }

void StringBase::Clear() {
  length_ = 0;
  hash_ = 0;
  data_[0] = '\0';
}

char* StringBase::GetWritableBuffer() {
  length_ = kUnknownLength;
  hash_ = 0;
  return data_;
}

uint32_t StringBase::GetHash() const {
  // Zero doubles as "not computed", so a text that really hashed to 0 would be hashed again on
  // each call.
  if (hash_ == 0 && !IsEmpty()) hash_ = HashName(data_);
  return hash_;
}

void StringBase::WriteAt(uint16_t position, const char* text, uint16_t n) {
  const uint16_t length = GetLength();
  assert(position <= length);
  if (position > length) position = length;
  hash_ = 0;
  if (n == 0 || text == nullptr) {
    length_ = position;
    data_[position] = '\0';
    return;
  }
  const size_t room = static_cast<size_t>(capacity_ - position);
  // At capacity 8 and position 6 the room is 2, so kWholeText or any larger count comes down to 2.
  const size_t wanted = n < room ? n : room;
  // Measure before writing: the source may be this very buffer.
  const size_t copied = strnlen(text, wanted);
  std::memmove(data_ + position, text, copied);
  length_ = static_cast<uint16_t>(position + copied);
  data_[length_] = '\0';
}

void StringBase::Append(const char* text) {
  if (text != nullptr) WriteAt(GetLength(), text, kWholeText);
}

void StringBase::Append(const char* text, uint16_t n) {
  if (text != nullptr) WriteAt(GetLength(), text, n);
}

void StringBase::Append(const StringBase& other) { WriteAt(GetLength(), other.data_, other.GetLength()); }

void StringBase::AppendChar(char c) {
  const uint16_t length = GetLength();
  if (length >= capacity_) return;
  hash_ = 0;
  data_[length] = c;
  data_[length + 1] = '\0';
  length_ = static_cast<uint16_t>(length + 1);
}

void StringBase::Assign(const char* text) {
  if (text == nullptr) {
    Clear();
    return;
  }
  // The text is already in place, so the cached length and hash can stay.
  if (text == data_) return;
  WriteAt(0, text, kWholeText);
}

void StringBase::Assign(const char* text, uint16_t n) {
  if (text == nullptr) {
    Clear();
    return;
  }
  WriteAt(0, text, n);
}

void StringBase::Assign(const StringBase& other) {
  if (&other == this) return;
  const uint16_t length = other.GetLength();
  WriteAt(0, other.data_, length);
  // The lengths differ when the copy was cut; the source's hash would then describe another text,
  // and the 0 left by WriteAt stays.
  if (length_ == length) hash_ = other.GetHash();
}

void StringBase::AssignPrefix(const StringBase& other, uint16_t n) { WriteAt(0, other.data_, n); }

// The count of 1 keeps WriteAt from reading past c, which has no NUL after it; a NUL character
// gives the empty text.
void StringBase::AssignChar(char c) { WriteAt(0, &c, 1); }

const char* StringBase::Find(const char* text) const {
  if (text == nullptr) return nullptr;
  return std::strstr(data_, text);
}

const char* StringBase::Find(const StringBase& other) const { return Find(other.data_); }

const char* StringBase::FindFirstOf(const char* set) const {
  if (set == nullptr || set[0] == '\0' || IsEmpty()) return nullptr;
  return std::strpbrk(data_, set);
}

const char* StringBase::FindLast(char c) const {
  // strrchr would match the terminator and return the end of the text.
  if (c == '\0') return nullptr;
  return std::strrchr(data_, c);
}

}  // namespace qon
