#include "runtime/string.h"

#include <cstring>

#include "runtime/alloc_options.h"
#include "runtime/memory_manager.h"

namespace qon {
namespace {

// Every buffer of a String comes from and goes back through these two. The
// free is what the global delete does in the routed build, called directly so
// that builds which send new and delete to malloc still pair heap blocks with
// their heap.
char* AllocateStringBuffer(size_t size, Heap* heap) {
  if (heap == nullptr) heap = MemoryManager::Instance().GetCurrentHeap();
  return static_cast<char*>(Allocate(size, heap, AllocOptions::Default()));
}

void FreeStringBuffer(char* buffer) { MemoryManager::Instance().Free(buffer); }

}  // namespace

String::String() : StringBase(inline_, kInlineCapacity), heap_(nullptr) {}

String::String(const char* text) : String(text, nullptr) {}

String::String(const char* text, Heap* heap) : StringBase(inline_, kInlineCapacity), heap_(heap) {
  if (text == nullptr) return;
  ReserveForText(std::strlen(text));
  Assign(text);
}

String::String(const char* text, uint16_t n, Heap* heap) : StringBase(inline_, kInlineCapacity), heap_(heap) {
  if (text == nullptr) return;
  ReserveForText(strnlen(text, n));
  Assign(text, n);
}

String::String(int capacity, Heap* heap) : StringBase(inline_, kInlineCapacity), heap_(heap) {
  if (capacity > 0) Reserve(static_cast<size_t>(capacity));
}

String::String(const String& other) : String(static_cast<const StringBase&>(other), nullptr) {}

String::String(const StringBase& other, Heap* heap) : StringBase(inline_, kInlineCapacity), heap_(heap) {
  if (other.IsEmpty()) return;
  ReserveForText(other.GetLength());
  Assign(other);
}

String::~String() {
  if (OwnsHeapBuffer()) FreeStringBuffer(data_);
  data_ = inline_;
}

String& String::operator=(const String& other) { return *this = static_cast<const StringBase&>(other); }

String& String::operator=(const StringBase& other) {
  if (&other == this) return *this;
  const uint16_t length = other.GetLength();
  if (length != 0) ReserveForText(length);
  Assign(other);
  return *this;
}

String& String::operator=(const char* text) {
  if (text == nullptr) {
    Clear();
    return *this;
  }
  // A text inside this buffer is never longer than the capacity, so the
  // reserve cannot free it before Assign reads it.
  const size_t length = std::strlen(text);
  if (length != 0) ReserveForText(length);
  Assign(text);
  return *this;
}

bool String::Reserve(size_t n) {
  if (n > capacity_) {
    if (n > kMaxCapacity) return false;
    char* buffer = AllocateStringBuffer(n + 1, heap_);
    if (buffer == nullptr) return false;
    std::memcpy(buffer, data_, static_cast<size_t>(GetLength()) + 1);
    if (OwnsHeapBuffer()) FreeStringBuffer(data_);
    data_ = buffer;
    capacity_ = static_cast<uint16_t>(n);
    return true;
  }
  if (n == 0 && GetLength() == 0 && OwnsHeapBuffer()) {
    FreeStringBuffer(data_);
    data_ = inline_;
    data_[0] = '\0';
    capacity_ = kInlineCapacity;
  }
  return true;
}

void String::ReserveForText(size_t length) { Reserve(length < kMaxCapacity ? length : kMaxCapacity); }

}  // namespace qon
