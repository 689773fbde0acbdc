#pragma once
// qon::KeyedPool<K, E>: entries found by key whose addresses never change.
// Entries live in blocks of a fixed number of entries; a sorted map from key to
// entry finds them. E must be default-constructible ("empty") and have a public
// member `key` of type K, which the pool fills when it creates the entry.
//
// Growth policy: no block exists until the first entry is created; a new entry
// comes from the first block in list order with a free entry, else from a new
// block appended to the list. A block whose last entry is removed is freed when
// another block is also empty, so one empty block stays as a spare.
// Limit: the map holds at most 65,535 keys; FindOrCreate returns null beyond.

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/container_allocation.h"
#include "runtime/intrusive_list.h"
#include "runtime/sorted_map.h"

namespace qon {

template <typename K, typename E>
class KeyedPool {
 public:
  struct RemoveResult {
    SortedMap<K, E*>* map;
    uint32_t position;  // where the key was; the map's count when it was absent
  };

  KeyedPool() : blocks_(offsetof(Block, links)) {}
  KeyedPool(const KeyedPool&) = delete;
  KeyedPool& operator=(const KeyedPool&) = delete;
  ~KeyedPool() {
    DestroyAll();
    map_.FreeStorage();
  }

  // Drops any previous contents. False (and not initialised) for 0 entries per block.
  bool Initialize(uint16_t entriesPerBlock, Heap* heap);
  E* FindOrCreate(const K& key);   // null when not initialised or when the map is full
  RemoveResult Remove(const K& key);  // the entry is destroyed and returns to its block; absent keys are ignored
  void DestroyAll();               // destroys every entry and block; not initialised afterwards

  bool IsInitialized() const { return initialised_; }
  uint32_t Count() const { return map_.Count(); }
  uint32_t GetBlockCount() const { return blocks_.Count(); }
  const SortedMap<K, E*>& GetMap() const { return map_; }  // the entries in key order

 private:
  static constexpr uint16_t kNoEntry = 0xFFFF;

  struct Block {
    IntrusiveLink links;
    E* entries;          // entryCount entries, constructed for the block's lifetime
    uint16_t* nextFree;  // nextFree[i]: the free entry after entry i (kept apart from the live entries)
    uint16_t used;
    uint16_t entryCount;
    uint16_t freeHead;
  };

  Block* NewBlock();
  void FreeBlock(Block* block);
  Block* BlockOf(const E* entry) const;
  static void ResetEntry(E* entry) {
    entry->~E();
    new (entry) E();
  }

  SortedMap<K, E*> map_;
  IntrusiveList blocks_;
  uint16_t entriesPerBlock_ = 0;
  Heap* heap_ = nullptr;
  bool initialised_ = false;
};

template <typename K, typename E>
bool KeyedPool<K, E>::Initialize(uint16_t entriesPerBlock, Heap* heap) {
  DestroyAll();
  map_ = SortedMap<K, E*>(heap);
  entriesPerBlock_ = entriesPerBlock;
  heap_ = heap;
  initialised_ = entriesPerBlock != 0;
  return initialised_;
}

template <typename K, typename E>
E* KeyedPool<K, E>::FindOrCreate(const K& key) {
  if (E** found = map_.FindValue(key)) return *found;
  if (!initialised_ || map_.Count() == SortedMap<K, E*>::kMaxEntries) return nullptr;

  Block* block = blocks_.First<Block>();
  while (block != nullptr && block->used == block->entryCount) block = blocks_.Next<Block>(block);
  if (block == nullptr) block = NewBlock();

  const uint16_t number = block->freeHead;
  block->freeHead = block->nextFree[number];
  ++block->used;
  E* entry = block->entries + number;
  ResetEntry(entry);
  entry->key = key;
  const bool inserted = map_.Insert(entry->key, entry).inserted;
  assert(inserted);
  (void)inserted;
  return entry;
}

template <typename K, typename E>
typename KeyedPool<K, E>::RemoveResult KeyedPool<K, E>::Remove(const K& key) {
  const uint32_t position = map_.Find(key);
  if (position == map_.Count()) return {&map_, position};
  E* entry = map_.ValueAt(position);
  Block* block = BlockOf(entry);
  assert(block != nullptr);
  map_.RemoveAt(position);  // before the entry goes: key may refer to the entry's own key

  const auto number = static_cast<uint16_t>(entry - block->entries);
  ResetEntry(entry);
  block->nextFree[number] = block->freeHead;
  block->freeHead = number;
  --block->used;

  if (block->used == 0) {
    uint32_t empty = 0;
    for (Block* b = blocks_.First<Block>(); b != nullptr; b = blocks_.Next<Block>(b)) empty += b->used == 0;
    if (empty >= 2) {
      blocks_.Unlink(block);
      FreeBlock(block);
    }
  }
  return {&map_, position};
}

template <typename K, typename E>
void KeyedPool<K, E>::DestroyAll() {
  if (!initialised_) return;
  map_.ClearItems();
  while (Block* block = blocks_.First<Block>()) {
    blocks_.Unlink(block);
    FreeBlock(block);
  }
  initialised_ = false;
}

template <typename K, typename E>
typename KeyedPool<K, E>::Block* KeyedPool<K, E>::NewBlock() {
  const uint16_t n = entriesPerBlock_;
  auto* block = new (ContainerAllocate(heap_, sizeof(Block), alignof(Block))) Block{};
  const uint32_t entryAlignment = alignof(E) < 4 ? 4 : static_cast<uint32_t>(alignof(E));
  block->entries = static_cast<E*>(ContainerAllocate(heap_, sizeof(E) * n, entryAlignment));
  block->nextFree = static_cast<uint16_t*>(ContainerAllocate(heap_, sizeof(uint16_t) * n, alignof(uint16_t)));
  for (uint16_t i = 0; i < n; ++i) {
    new (block->entries + i) E();
    block->nextFree[i] = i + 1 < n ? static_cast<uint16_t>(i + 1) : kNoEntry;
  }
  block->used = 0;
  block->entryCount = n;
  block->freeHead = 0;
  blocks_.Append(block);
  return block;
}

template <typename K, typename E>
void KeyedPool<K, E>::FreeBlock(Block* block) {
  for (uint16_t i = 0; i < block->entryCount; ++i) block->entries[i].~E();
  ContainerFree(block->entries);
  ContainerFree(block->nextFree);
  block->~Block();
  ContainerFree(block);
}

template <typename K, typename E>
typename KeyedPool<K, E>::Block* KeyedPool<K, E>::BlockOf(const E* entry) const {
  const auto address = reinterpret_cast<uintptr_t>(entry);
  for (Block* b = blocks_.First<Block>(); b != nullptr; b = blocks_.Next<Block>(b)) {
    const auto first = reinterpret_cast<uintptr_t>(b->entries);
    if (address >= first && address < first + sizeof(E) * b->entryCount) return b;
  }
  return nullptr;
}

}  // namespace qon
