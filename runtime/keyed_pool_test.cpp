/*
 * Exercises KeyedPool through its public calls: stable addresses, reuse of freed entries, block
 * growth and release, the key limit and teardown. The entry type counts its living instances,
 * which shows when blocks really construct and destroy their entries, something the pool's own
 * count does not reveal.
 */
#include "runtime/keyed_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace qon {
namespace {

// A block constructs all its entries up front, so live includes the free ones: a single key in a
// pool of 16 per block gives 16. The counter is shared by all tests, so exact checks rely on
// earlier pools being destroyed.
struct Entry {
  static inline int live = 0;
  uint32_t key = 0;
  std::string payload;
  Entry() { ++live; }
  ~Entry() { --live; }
};

using Pool = KeyedPool<uint32_t, Entry>;

TEST(KeyedPool, FindOrCreateReturnsOneStableEntryPerKey) {
  Pool pool;
  EXPECT_EQ(pool.FindOrCreate(1), nullptr);  // not initialised
  ASSERT_TRUE(pool.Initialize(4, nullptr));
  EXPECT_EQ(pool.GetBlockCount(), 0u);

  Entry* first = pool.FindOrCreate(77);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->key, 77u);
  first->payload = "kept";
  // The keys are the multiples of 3 from 0 to 117. 77 is not among them, so the pool ends up with
  // 40 + 1 = 41 keys.
  for (uint32_t key = 0; key < 40; ++key) pool.FindOrCreate(key * 3);
  EXPECT_EQ(pool.FindOrCreate(77), first);  // entries never move
  EXPECT_EQ(first->payload, "kept");
  EXPECT_EQ(pool.Count(), 41u);
  EXPECT_EQ(pool.GetBlockCount(), 11u);  // 41 entries in blocks of 4
}

TEST(KeyedPool, RemovedEntryIsReusedEmpty) {
  Pool pool;
  pool.Initialize(8, nullptr);
  pool.FindOrCreate(1);
  Entry* two = pool.FindOrCreate(2);
  pool.FindOrCreate(3);
  two->payload = "old";
  const auto removed = pool.Remove(2);
  // The map is sorted, so key 2 sat at index 1 of {1, 2, 3}.
  EXPECT_EQ(removed.position, 1u);
  EXPECT_EQ(removed.map->Find(2u), removed.map->Count());
  Entry* reused = pool.FindOrCreate(9);
  EXPECT_EQ(reused, two);  // the freed entry comes back first
  EXPECT_EQ(reused->key, 9u);
  EXPECT_TRUE(reused->payload.empty());
}

TEST(KeyedPool, RemovingAnAbsentKeyChangesNothing) {
  Pool pool;
  pool.Initialize(4, nullptr);
  pool.FindOrCreate(5);
  const auto result = pool.Remove(6);
  EXPECT_EQ(result.position, result.map->Count());
  EXPECT_EQ(pool.Count(), 1u);
  pool.Remove(5);
  pool.Remove(5);
  EXPECT_EQ(pool.Count(), 0u);
  // The only block is now empty, but it takes a second empty block before one is freed.
  EXPECT_EQ(pool.GetBlockCount(), 1u);
}

TEST(KeyedPool, KeepsOneEmptyBlockAsSpare) {
  Pool pool;
  pool.Initialize(256, nullptr);
  std::set<Entry*> firstBlock;
  std::set<Entry*> secondBlock;
  for (uint32_t key = 0; key < 256; ++key) firstBlock.insert(pool.FindOrCreate(key));
  EXPECT_EQ(pool.GetBlockCount(), 1u);
  secondBlock.insert(pool.FindOrCreate(256));  // the 257th distinct key
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  for (uint32_t key = 257; key < 300; ++key) secondBlock.insert(pool.FindOrCreate(key));

  for (uint32_t key = 256; key < 300; ++key) pool.Remove(key);
  EXPECT_EQ(pool.GetBlockCount(), 2u);  // the emptied second block stays as the spare
  for (uint32_t key = 0; key < 256; ++key) pool.Remove(key);
  // Removing key 255 empties the first block while the second is already empty; the block just
  // emptied is the one freed.
  EXPECT_EQ(pool.GetBlockCount(), 1u);  // two were empty: the first went
  // No keys remain, yet the spare block keeps its 256 entries constructed.
  EXPECT_EQ(Entry::live, 256);

  Entry* next = pool.FindOrCreate(1000);
  EXPECT_EQ(secondBlock.count(next), 1u);
  EXPECT_EQ(firstBlock.count(next) + secondBlock.count(next), 1u);
}

TEST(KeyedPool, NewEntriesFillTheFirstBlockWithRoom) {
  Pool pool;
  pool.Initialize(2, nullptr);
  Entry* a = pool.FindOrCreate(1);
  pool.FindOrCreate(2);
  pool.FindOrCreate(3);  // second block
  pool.FindOrCreate(4);
  pool.Remove(1);        // room in the first block again
  EXPECT_EQ(pool.FindOrCreate(5), a);
}

TEST(KeyedPool, RefusesKeysBeyondWhatItsMapCanIndex) {
  Pool pool;
  pool.Initialize(256, nullptr);
  // 65,535 keys need 256 blocks of 256, which offer 65,536 entries. One entry is still free, so
  // the refusal below comes from the map's limit.
  for (uint32_t key = 0; key < 65535; ++key) ASSERT_NE(pool.FindOrCreate(key), nullptr);
  EXPECT_EQ(pool.FindOrCreate(70000), nullptr);
  EXPECT_EQ(pool.Count(), 65535u);
  EXPECT_NE(pool.FindOrCreate(65534), nullptr);  // present keys are still found
  pool.Remove(3);
  EXPECT_NE(pool.FindOrCreate(70000), nullptr);
}

TEST(KeyedPool, DestroyAllAndReinitialiseReleaseEverything) {
  {
    KeyedPool<uint32_t, Entry> pool;
    pool.Initialize(16, nullptr);
    for (uint32_t key = 0; key < 50; ++key) pool.FindOrCreate(key)->payload = std::string(40, 'x');
    EXPECT_TRUE(pool.Initialize(16, nullptr));  // drops the previous contents
    EXPECT_EQ(pool.Count(), 0u);
    // The 50 keys had filled four blocks, 64 constructed entries in all; reinitialising destroys
    // them and creates no new block until a key arrives.
    EXPECT_EQ(Entry::live, 0);
    pool.FindOrCreate(1);
    pool.DestroyAll();
    EXPECT_FALSE(pool.IsInitialized());
    EXPECT_EQ(pool.FindOrCreate(2), nullptr);
    pool.Initialize(16, nullptr);
    pool.FindOrCreate(3);
  }
  EXPECT_EQ(Entry::live, 0);
  Pool pool;
  EXPECT_FALSE(pool.Initialize(0, nullptr));
  EXPECT_EQ(pool.FindOrCreate(1), nullptr);
}

}  // namespace
}  // namespace qon
