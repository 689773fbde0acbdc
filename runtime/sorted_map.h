#pragma once
// qon::SortedMap<K, V>: a flat map for lookups by id or name hash, optimised for
// fast lookup and rare insertion.
//
// Layout: a key array kept in ascending order, a parallel u16 index array
// (index[i] = the value slot of keys[i]) and a pool of value slots whose free
// slots are chained through a u16 link (0xFFFF ends the chain). Lookups are
// binary searches over the compact key array. Values never move when keys are
// inserted or removed, so a pointer to a value stays valid until its entry is
// removed or the map grows.
//
// Growth policy: nothing is allocated until the first insertion; a full map
// doubles its capacity (0 -> 1 -> 2 -> 4 ...) up to 65,535 entries, the most a
// u16 index can address. An insertion into a map that holds 65,535 entries is
// refused (InsertAt returns false) and stores nothing.
//
// Key order: keys with a GetHash() (qon::String and the fixed strings) compare
// by their name hash, so two names with one hash are one key; pointers compare
// as unsigned addresses; everything else uses operator< (unsigned for u32,
// signed for int).

#include <cassert>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/container_allocation.h"

namespace qon {

template <typename K>
concept NameHashedKey = requires(const K& k) {
  { k.GetHash() } -> std::convertible_to<uint32_t>;
};

struct SortedMapKeyOrder {
  template <typename A, typename B>
  static bool Less(const A& a, const B& b) {
    if constexpr (NameHashedKey<A> && NameHashedKey<B>) {
      return a.GetHash() < b.GetHash();
    } else if constexpr (std::is_pointer_v<A> && std::is_pointer_v<B>) {
      return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    } else {
      return a < b;
    }
  }
};

template <typename K, typename V>
class SortedMap {
 public:
  static constexpr uint16_t kNoSlot = 0xFFFF;
  static constexpr uint32_t kMaxEntries = 65535;

  struct InsertResult {
    SortedMap* map;
    uint32_t position;  // Count() when the map was full and nothing was inserted
    bool inserted;
  };

  SortedMap() = default;
  explicit SortedMap(Heap* heap, uint16_t alignment = 0) : heap_(heap), alignment_(alignment) {}
  SortedMap(const SortedMap&) = delete;
  SortedMap& operator=(const SortedMap&) = delete;
  SortedMap(SortedMap&& other) noexcept { Swap(other); }
  SortedMap& operator=(SortedMap&& other) noexcept {
    if (this != &other) {
      Clear();
      Swap(other);
    }
    return *this;
  }
  ~SortedMap() { FreeStorage(); }

  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ == 0; }
  Heap* GetHeap() const { return heap_; }
  const K& KeyAt(uint32_t position) const { assert(position < count_); return keys_[position]; }
  V& ValueAt(uint32_t position) { assert(position < count_); return *Value(index_[position]); }
  const V& ValueAt(uint32_t position) const { assert(position < count_); return *Value(index_[position]); }

  template <typename Q>
  uint32_t LowerBound(const Q& key) const;  // first position whose key is not less than key
  template <typename Q>
  uint32_t Find(const Q& key) const;        // position of key, or Count() when absent
  template <typename Q>
  V* FindValue(const Q& key);               // null when absent

  InsertResult Insert(const K& key, const V& value);  // a present key keeps its value: inserted false
  bool InsertAt(uint32_t position, const K& key, const V& value);  // position from LowerBound; false when full
  void InsertMissing(const SortedMap& other);  // every entry of other whose key this map lacks
  void RemoveAt(uint32_t position);          // destroys the value and returns its slot to the free list
  bool Remove(const K& key);                 // false when absent

  void Reserve(uint32_t n);   // grows to n (at most 65,535) entries; entries are re-inserted into new storage
  void Resize(uint32_t n);    // Reserve when n > capacity; releases the storage for 0 when empty
  void ClearItems();          // destroys every entry, keeps the storage
  void FreeStorage();         // ClearItems, then returns the three arrays; capacity 0
  void Clear() { FreeStorage(); }
  void Swap(SortedMap& other);

 private:
  // A value slot; while free, its first two bytes hold the next free slot.
  struct alignas(alignof(V)) Slot {
    unsigned char bytes[sizeof(V) < 2 ? 2 : sizeof(V)];
  };

  V* Value(uint16_t slot) const { return std::launder(reinterpret_cast<V*>(values_[slot].bytes)); }
  uint16_t Link(uint16_t slot) const {
    uint16_t link;
    std::memcpy(&link, values_[slot].bytes, sizeof(link));
    return link;
  }
  void SetLink(uint16_t slot, uint16_t link) { std::memcpy(values_[slot].bytes, &link, sizeof(link)); }
  void ChainAllSlots();
  bool Inside(const void* p) const;
  template <typename KeyArg, typename ValueArg>
  void Place(uint32_t position, KeyArg&& key, ValueArg&& value);
  void AllocateKeys(uint32_t n);
  void AllocateValues(uint32_t n);
  uint32_t ValueAlignment();

  K* keys_ = nullptr;
  uint16_t* index_ = nullptr;
  Slot* values_ = nullptr;
  Heap* heap_ = nullptr;     // null: the calling thread's current heap at growth time
  uint16_t alignment_ = 0;   // of the value slots; 0 means 4
  uint16_t count_ = 0;
  uint16_t capacity_ = 0;
  uint16_t freeHead_ = kNoSlot;
};

template <typename K, typename V>
template <typename Q>
uint32_t SortedMap<K, V>::LowerBound(const Q& key) const {
  uint32_t first = 0;
  uint32_t size = count_;
  while (size > 0) {
    const uint32_t half = size / 2;
    if (SortedMapKeyOrder::Less(keys_[first + half], key)) {
      first += half + 1;
      size -= half + 1;
    } else {
      size = half;
    }
  }
  return first;
}

template <typename K, typename V>
template <typename Q>
uint32_t SortedMap<K, V>::Find(const Q& key) const {
  const uint32_t position = LowerBound(key);
  if (position < count_ && !SortedMapKeyOrder::Less(key, keys_[position])) return position;
  return count_;
}

template <typename K, typename V>
template <typename Q>
V* SortedMap<K, V>::FindValue(const Q& key) {
  const uint32_t position = Find(key);
  return position < count_ ? Value(index_[position]) : nullptr;
}

template <typename K, typename V>
typename SortedMap<K, V>::InsertResult SortedMap<K, V>::Insert(const K& key, const V& value) {
  const uint32_t position = LowerBound(key);
  if (position < count_ && !SortedMapKeyOrder::Less(key, keys_[position])) return {this, position, false};
  if (!InsertAt(position, key, value)) return {this, count_, false};
  return {this, position, true};
}

template <typename K, typename V>
bool SortedMap<K, V>::Inside(const void* p) const {
  const auto address = reinterpret_cast<uintptr_t>(p);
  const auto keys = reinterpret_cast<uintptr_t>(keys_);
  const auto values = reinterpret_cast<uintptr_t>(values_);
  return (address >= keys && address < keys + sizeof(K) * count_) ||
         (address >= values && address < values + sizeof(Slot) * capacity_);
}

template <typename K, typename V>
bool SortedMap<K, V>::InsertAt(uint32_t position, const K& key, const V& value) {
  assert(position <= count_);
  if (count_ == capacity_ || Inside(&key) || Inside(&value)) {
    // Growth and the key shift move the arrays that key or value may point into.
    if (count_ == kMaxEntries) return false;
    K keyCopy(key);
    V valueCopy(value);
    if (count_ == capacity_) {
      const uint32_t doubled = 2u * capacity_ < kMaxEntries ? 2u * capacity_ : kMaxEntries;
      Reserve(doubled == 0 ? 1 : doubled);
    }
    Place(position, std::move(keyCopy), std::move(valueCopy));
    return true;
  }
  Place(position, key, value);
  return true;
}

template <typename K, typename V>
template <typename KeyArg, typename ValueArg>
void SortedMap<K, V>::Place(uint32_t position, KeyArg&& key, ValueArg&& value) {
  assert(count_ < capacity_ && freeHead_ != kNoSlot);
  if (position < count_) {
    if constexpr (std::is_trivially_copyable_v<K>) {
      std::memmove(static_cast<void*>(keys_ + position + 1), keys_ + position, sizeof(K) * (count_ - position));
      new (keys_ + position) K(std::forward<KeyArg>(key));
    } else {
      new (keys_ + count_) K(std::move(keys_[count_ - 1]));
      for (uint32_t i = count_ - 1; i > position; --i) keys_[i] = std::move(keys_[i - 1]);
      keys_[position] = std::forward<KeyArg>(key);
    }
    std::memmove(index_ + position + 1, index_ + position, sizeof(uint16_t) * (count_ - position));
  } else {
    new (keys_ + position) K(std::forward<KeyArg>(key));
  }
  const uint16_t slot = freeHead_;
  freeHead_ = Link(slot);
  new (values_[slot].bytes) V(std::forward<ValueArg>(value));
  index_[position] = slot;
  ++count_;
}

template <typename K, typename V>
void SortedMap<K, V>::InsertMissing(const SortedMap& other) {
  if (&other == this) return;
  for (uint32_t i = 0; i < other.count_; ++i) {
    const uint32_t position = LowerBound(other.keys_[i]);
    if (position < count_ && !SortedMapKeyOrder::Less(other.keys_[i], keys_[position])) continue;
    if (!InsertAt(position, other.keys_[i], other.ValueAt(i))) return;
  }
}

template <typename K, typename V>
void SortedMap<K, V>::RemoveAt(uint32_t position) {
  assert(position < count_);
  const uint16_t slot = index_[position];
  Value(slot)->~V();
  SetLink(slot, freeHead_);
  freeHead_ = slot;
  if constexpr (std::is_trivially_copyable_v<K>) {
    std::memmove(static_cast<void*>(keys_ + position), keys_ + position + 1, sizeof(K) * (count_ - position - 1));
  } else {
    for (uint32_t i = position + 1; i < count_; ++i) keys_[i - 1] = std::move(keys_[i]);
    keys_[count_ - 1].~K();
  }
  std::memmove(index_ + position, index_ + position + 1, sizeof(uint16_t) * (count_ - position - 1));
  --count_;
}

template <typename K, typename V>
bool SortedMap<K, V>::Remove(const K& key) {
  const uint32_t position = Find(key);
  if (position == count_) return false;
  RemoveAt(position);
  return true;
}

template <typename K, typename V>
uint32_t SortedMap<K, V>::ValueAlignment() {
  if (alignment_ == 0) alignment_ = 4;
  return alignment_ < alignof(Slot) ? static_cast<uint32_t>(alignof(Slot)) : alignment_;
}

template <typename K, typename V>
void SortedMap<K, V>::AllocateKeys(uint32_t n) {
  const uint32_t keyAlignment = alignof(K) < 4 ? 4 : static_cast<uint32_t>(alignof(K));
  keys_ = static_cast<K*>(ContainerAllocate(heap_, sizeof(K) * n, keyAlignment));
  index_ = static_cast<uint16_t*>(ContainerAllocate(heap_, sizeof(uint16_t) * n, alignof(uint16_t)));
}

template <typename K, typename V>
void SortedMap<K, V>::AllocateValues(uint32_t n) {
  values_ = static_cast<Slot*>(ContainerAllocate(heap_, sizeof(Slot) * n, ValueAlignment()));
  capacity_ = static_cast<uint16_t>(n);
  ChainAllSlots();
}

template <typename K, typename V>
void SortedMap<K, V>::ChainAllSlots() {
  for (uint32_t i = 0; i < capacity_; ++i) {
    SetLink(static_cast<uint16_t>(i), i + 1 < capacity_ ? static_cast<uint16_t>(i + 1) : kNoSlot);
  }
  freeHead_ = capacity_ > 0 ? 0 : kNoSlot;
}

template <typename K, typename V>
void SortedMap<K, V>::Reserve(uint32_t n) {
  if (n > kMaxEntries) n = kMaxEntries;
  if (n <= capacity_) return;
  if (count_ == 0) {
    FreeStorage();  // an emptied map may still hold arrays
    ValueAlignment();
    AllocateKeys(n);
    AllocateValues(n);
    return;
  }
  SortedMap grown(heap_, alignment_);
  grown.Reserve(n);
  for (uint32_t i = 0; i < count_; ++i) grown.Place(i, std::move(keys_[i]), std::move(*Value(index_[i])));
  Swap(grown);
  grown.FreeStorage();
}

template <typename K, typename V>
void SortedMap<K, V>::Resize(uint32_t n) {
  if (n > capacity_) {
    Reserve(n);
  } else if (n == 0 && count_ == 0 && capacity_ != 0) {
    FreeStorage();
  }
}

template <typename K, typename V>
void SortedMap<K, V>::ClearItems() {
  for (uint32_t i = 0; i < count_; ++i) {
    Value(index_[i])->~V();
    keys_[i].~K();
  }
  count_ = 0;
  ChainAllSlots();
}

template <typename K, typename V>
void SortedMap<K, V>::FreeStorage() {
  ClearItems();
  ContainerFree(values_);
  ContainerFree(index_);
  ContainerFree(keys_);
  values_ = nullptr;
  index_ = nullptr;
  keys_ = nullptr;
  capacity_ = 0;
  freeHead_ = kNoSlot;
}

template <typename K, typename V>
void SortedMap<K, V>::Swap(SortedMap& other) {
  std::swap(keys_, other.keys_);
  std::swap(index_, other.index_);
  std::swap(values_, other.values_);
  std::swap(heap_, other.heap_);
  std::swap(alignment_, other.alignment_);
  std::swap(count_, other.count_);
  std::swap(capacity_, other.capacity_);
  std::swap(freeHead_, other.freeHead_);
}

}  // namespace qon
