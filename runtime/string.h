#pragma once
// qon::String: a string with a 15-character inline buffer that can grow on a heap.
//
// Growth policy: only the constructors, String's own assignment operators and
// Reserve grow the buffer, to exactly the length asked for. Everything that
// goes through StringBase (Append, Assign, WriteAt, the formatter) is cut at
// the current capacity. Lengths are 16-bit: the largest capacity is 65,534
// (0xFFFF marks an unknown length); a reserve above it is refused, and a
// constructor or assignment given a longer text keeps its first 65,534
// characters.
//
// The heap: buffers come from the string's heap, or from the calling
// thread's current heap at the time of growth when the string has none. A
// heap buffer goes back to the heap that owns it (found by the memory
// manager), whichever heap the string names now.

#include <cstddef>
#include <cstdint>

#include "runtime/string_base.h"

namespace qon {

class Heap;

class String : public StringBase {
 public:
  static constexpr uint16_t kInlineCapacity = 15;
  static constexpr uint16_t kMaxCapacity = 0xFFFE;

  String();
  String(const char* text);  // NOLINT: C text converts implicitly, as the program's names do
  String(const char* text, Heap* heap);
  String(const char* text, uint16_t n, Heap* heap);  // at most n characters of text
  String(int capacity, Heap* heap);                  // empty, with room for `capacity` characters
  String(const String& other);
  String(const StringBase& other, Heap* heap = nullptr);
  ~String();

  String& operator=(const String& other);  // grows to fit, then Assign(other) (text and hash)
  String& operator=(const StringBase& other);
  String& operator=(const char* text);  // null assigns the empty text

  // n > capacity: moves the text to a buffer of n + 1 bytes (false when n is
  // above kMaxCapacity or the heap is out of memory; the string is then
  // unchanged). n = 0 on an empty string: returns a heap buffer and goes back
  // to the inline buffer. Any other n: nothing.
  bool Reserve(size_t n);

  Heap* GetHeap() const { return heap_; }

 private:
  void ReserveForText(size_t length);  // as much of `length` as a String can hold
  bool OwnsHeapBuffer() const { return data_ != inline_; }

  Heap* heap_;
  char inline_[kInlineCapacity + 1];
};

}  // namespace qon
