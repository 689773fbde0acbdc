#pragma once
// qon::Array<T>: a growable contiguous array that allocates through the heaps.
//
// Growth policy: nothing is allocated until the first element arrives; an append
// at capacity doubles the capacity (0 -> 1 -> 2 -> 4 ...); Reserve and Resize
// grow to exactly the size asked for. Storage comes from the array's heap, or
// from the calling thread's current heap at the moment of growth when it has
// none, and always goes back to the heap that owns it.
// Trap: Resize(0) releases the buffer; Clear() keeps it.
// Pointers to elements stay valid until the array grows or elements move.

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/container_allocation.h"

namespace qon {

template <typename T>
class Array {
 public:
  Array() = default;
  explicit Array(Heap* heap, uint32_t alignment = 0) : alignment_(alignment), heap_(heap) {}
  Array(const Array& other);              // same heap and alignment, elements copied
  Array(Array&& other) noexcept;
  Array& operator=(const Array& other);   // keeps this array's heap and alignment
  Array& operator=(Array&& other) noexcept;
  ~Array() { FreeStorage(); }
  // A copy of a counted array read from a data file: capacity = count, alignment 4, no heap.
  static Array CopyFromBlobArray(const T* items, uint32_t count);

  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t GetAlignment() const { return alignment_; }  // 0 until the first growth, then at least 4
  Heap* GetHeap() const { return heap_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](uint32_t i) { assert(i < count_); return data_[i]; }
  const T& operator[](uint32_t i) const { assert(i < count_); return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

  void Reserve(uint32_t n);                            // capacity = n exactly when n > capacity; else nothing
  void PushBack(const T& value);                       // value may be an element of this array
  void PushBack(T&& value);
  void Insert(uint32_t position, const T& value);      // position <= count
  void Erase(uint32_t position, uint32_t n = 1);       // destroys [position, position + n), moves the tail down
  void Resize(uint32_t n, const T& value = T());       // grows to exactly n with copies of value; 0 releases the buffer
  void Clear();                                        // destroys the elements, keeps the buffer
  void FreeStorage();                                  // destroys the elements and returns the buffer
  void Free() { FreeStorage(); }
  void Detach() { data_ = nullptr; capacity_ = 0; count_ = 0; }  // forget a buffer handed elsewhere; frees nothing

 private:
  static constexpr bool kBitwise = std::is_trivially_copyable_v<T>;

  uint32_t OpenGap(uint32_t position, uint32_t n);  // raw slots at position; returns how many (count unchanged)
  void DestroyRange(uint32_t first, uint32_t last);
  uint32_t StorageAlignment();                        // stores 4 for 0; never below alignof(T)

  T* data_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t alignment_ = 0;  // 0 means 4
  Heap* heap_ = nullptr;    // null: the calling thread's current heap at growth time
  uint32_t count_ = 0;
};

template <typename T>
Array<T> Array<T>::CopyFromBlobArray(const T* items, uint32_t count) {
  Array result(nullptr, 4);
  result.Reserve(count);
  for (uint32_t i = 0; i < count; ++i) new (result.data_ + i) T(items[i]);
  result.count_ = count;
  return result;
}

template <typename T>
Array<T>::Array(const Array& other) : alignment_(other.alignment_), heap_(other.heap_) {
  Reserve(other.count_);
  for (uint32_t i = 0; i < other.count_; ++i) new (data_ + i) T(other.data_[i]);
  count_ = other.count_;
}

template <typename T>
Array<T>::Array(Array&& other) noexcept
    : data_(other.data_), capacity_(other.capacity_), alignment_(other.alignment_), heap_(other.heap_),
      count_(other.count_) {
  other.Detach();
}

template <typename T>
Array<T>& Array<T>::operator=(const Array& other) {
  if (this == &other) return *this;
  Clear();
  Reserve(other.count_);
  for (uint32_t i = 0; i < other.count_; ++i) new (data_ + i) T(other.data_[i]);
  count_ = other.count_;
  return *this;
}

template <typename T>
Array<T>& Array<T>::operator=(Array&& other) noexcept {
  if (this == &other) return *this;
  FreeStorage();
  data_ = other.data_;
  capacity_ = other.capacity_;
  alignment_ = other.alignment_;
  heap_ = other.heap_;
  count_ = other.count_;
  other.Detach();
  return *this;
}

template <typename T>
uint32_t Array<T>::StorageAlignment() {
  if (alignment_ == 0) alignment_ = 4;
  // Elements are only ever placed at their natural alignment, even where a caller
  // asked for less (4 is too little for pointers and doubles on 64-bit).
  return alignment_ < alignof(T) ? static_cast<uint32_t>(alignof(T)) : alignment_;
}

template <typename T>
void Array<T>::Reserve(uint32_t n) {
  if (n <= capacity_) return;
  const uint32_t alignment = StorageAlignment();
  T* storage = static_cast<T*>(ContainerAllocate(heap_, static_cast<size_t>(n) * sizeof(T), alignment));
  if (count_ != 0) {
    if constexpr (kBitwise) {
      std::memcpy(static_cast<void*>(storage), data_, static_cast<size_t>(count_) * sizeof(T));
    } else {
      for (uint32_t i = 0; i < count_; ++i) {
        new (storage + i) T(std::move(data_[i]));
        data_[i].~T();
      }
    }
  }
  ContainerFree(data_);
  data_ = storage;
  capacity_ = n;
}

template <typename T>
uint32_t Array<T>::OpenGap(uint32_t position, uint32_t n) {
  assert(position <= count_);
  if (static_cast<uint64_t>(count_) + n > capacity_) {
    uint64_t grown = static_cast<uint64_t>(count_) + n;
    if (grown < 2ull * capacity_) grown = 2ull * capacity_;
    if (grown == 0) grown = 1;
    if (grown > UINT32_MAX) grown = UINT32_MAX;
    Reserve(static_cast<uint32_t>(grown));
  }
  const uint32_t opened = n < capacity_ - count_ ? n : capacity_ - count_;
  if (opened == 0 || position == count_) return opened;
  if constexpr (kBitwise) {
    std::memmove(static_cast<void*>(data_ + position + opened), data_ + position,
                 static_cast<size_t>(count_ - position) * sizeof(T));
  } else {
    for (uint32_t i = count_; i-- > position;) {
      new (data_ + i + opened) T(std::move(data_[i]));
      data_[i].~T();
    }
  }
  return opened;
}

template <typename T>
void Array<T>::PushBack(const T& value) {
  if (count_ < capacity_) {
    new (data_ + count_) T(value);
    ++count_;
    return;
  }
  T copy(value);  // value may live in the buffer that growth is about to free
  if (OpenGap(count_, 1) == 0) return;
  new (data_ + count_) T(std::move(copy));
  ++count_;
}

template <typename T>
void Array<T>::PushBack(T&& value) {
  if (count_ < capacity_) {
    new (data_ + count_) T(std::move(value));
    ++count_;
    return;
  }
  T moved(std::move(value));  // value may live in the buffer that growth is about to free
  if (OpenGap(count_, 1) == 0) return;
  new (data_ + count_) T(std::move(moved));
  ++count_;
}

template <typename T>
void Array<T>::Insert(uint32_t position, const T& value) {
  assert(position <= count_);
  T copy(value);  // opening the gap may move or free the element value refers to
  if (OpenGap(position, 1) == 0) return;
  new (data_ + position) T(std::move(copy));
  ++count_;
}

template <typename T>
void Array<T>::Erase(uint32_t position, uint32_t n) {
  assert(position <= count_ && n <= count_ - position);
  if (n == 0) return;
  DestroyRange(position, position + n);
  if constexpr (kBitwise) {
    std::memmove(static_cast<void*>(data_ + position), data_ + position + n,
                 static_cast<size_t>(count_ - position - n) * sizeof(T));
  } else {
    for (uint32_t i = position + n; i < count_; ++i) {
      new (data_ + i - n) T(std::move(data_[i]));
      data_[i].~T();
    }
  }
  count_ -= n;
}

template <typename T>
void Array<T>::Resize(uint32_t n, const T& value) {
  if (n > count_) {
    const T fill(value);  // value may be an element of this array
    Reserve(n);
    const uint32_t opened = OpenGap(count_, n - count_);
    for (uint32_t i = 0; i < opened; ++i) new (data_ + count_ + i) T(fill);
    count_ += opened;
  } else if (n == 0) {
    FreeStorage();
  } else {
    DestroyRange(n, count_);
    count_ = n;
  }
}

template <typename T>
void Array<T>::Clear() {
  DestroyRange(0, count_);
  count_ = 0;
}

template <typename T>
void Array<T>::FreeStorage() {
  Clear();
  ContainerFree(data_);
  data_ = nullptr;
  capacity_ = 0;
}

template <typename T>
void Array<T>::DestroyRange(uint32_t first, uint32_t last) {
  if constexpr (!std::is_trivially_destructible_v<T>) {
    for (uint32_t i = first; i < last; ++i) data_[i].~T();
  }
}

}  // namespace qon
