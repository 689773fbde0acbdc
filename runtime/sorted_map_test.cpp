/*
 * Checks the map through its public calls: order and lookup against std::map, reuse of freed value
 * slots, growth, the entry limit, and arguments that refer into the map itself. The tests with
 * Tracked values count live objects, so a value destroyed twice or not at all shows up as a wrong
 * total. Others hold pointers to values across insertions and removals, which works only while the
 * map does not grow.
 */
#include "runtime/sorted_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "runtime/fixed_string.h"
#include "runtime/string.h"

namespace qon {
namespace {

// Counts its live instances. A moved-from object still counts until it is destroyed, so the map
// must also destroy the values it moves out of. The declared move constructor leaves the type
// without assignment, so the map can only construct values in their slots.
struct Tracked {
  static inline int live = 0;
  std::string text;
  explicit Tracked(const char* t) : text(t) { ++live; }
  Tracked(const Tracked& other) : text(other.text) { ++live; }
  Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { ++live; }
  ~Tracked() { --live; }
};

TEST(SortedMap, AllocatesNothingUntilFirstInsertThenDoublesFromOne) {
  SortedMap<uint32_t, int> map;
  EXPECT_EQ(map.Capacity(), 0u);
  // Capacity after each insertion: the third finds 2 of 2 in use and doubles to 4, the ninth finds
  // 8 of 8 and doubles to 16.
  const uint32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (uint32_t i = 0; i < 9; ++i) {
    // Keys fall from 100 to 92, so each insertion lands at position 0 and shifts the whole index.
    // The lookups below show that values stayed with their keys.
    EXPECT_TRUE(map.Insert(100 - i, static_cast<int>(i)).inserted);
    EXPECT_EQ(map.Capacity(), expected[i]) << "after insert " << i + 1;
  }
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(*map.FindValue(100 - i), static_cast<int>(i));
}

TEST(SortedMap, KeepsKeysInOrderAndFindsThemLikeAStandardMap) {
  const uint32_t unsignedKeys[] = {7, 0x80000000u, 3, 0xFFFFFFFFu, 0, 42, 9, 0x7FFFFFFFu};
  SortedMap<uint32_t, uint32_t> u;
  std::map<uint32_t, uint32_t> reference;
  for (uint32_t key : unsignedKeys) {
    // The value is derived from its key, so a slot paired with the wrong key would be noticed.
    u.Insert(key, key ^ 0x5A5A5A5Au);
    reference[key] = key ^ 0x5A5A5A5Au;
  }
  ASSERT_EQ(u.Count(), reference.size());
  uint32_t position = 0;
  for (const auto& [key, value] : reference) {
    EXPECT_EQ(u.KeyAt(position), key);
    EXPECT_EQ(u.ValueAt(position), value);
    EXPECT_EQ(u.Find(key), position);
    ++position;
  }
  EXPECT_EQ(u.Find(5u), u.Count());
  EXPECT_EQ(u.LowerBound(5u), 2u);  // 0, 3, then 7
  EXPECT_EQ(u.FindValue(8u), nullptr);

  SortedMap<int, int> s;  // int keys order as signed numbers
  for (int key : {5, -1, 0, -100, 2}) s.Insert(key, key);
  const int ordered[] = {-100, -1, 0, 2, 5};
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(s.KeyAt(i), ordered[i]);
}

TEST(SortedMap, InsertingAPresentKeyLeavesItsValue) {
  SortedMap<uint32_t, int> map;
  map.Insert(10, 1);
  map.Insert(20, 2);
  const auto result = map.Insert(20, 99);
  EXPECT_FALSE(result.inserted);
  EXPECT_EQ(result.position, 1u);
  EXPECT_EQ(result.map, &map);
  EXPECT_EQ(map.ValueAt(1), 2);
  EXPECT_EQ(map.Count(), 2u);
}

TEST(SortedMap, RemovalFromTheMiddleFreesTheSlotForTheNextInsert) {
  SortedMap<uint32_t, int> map;
  // Room for all entries up front: growth would move the values and leave the pointers taken below
  // dangling.
  map.Reserve(8);
  for (uint32_t key = 1; key <= 6; ++key) map.Insert(key * 10, static_cast<int>(key));
  int* const thirty = map.FindValue(30u);
  int* const fifty = map.FindValue(50u);
  int* const sixty = map.FindValue(60u);
  EXPECT_TRUE(map.Remove(30u));
  EXPECT_TRUE(map.Remove(50u));
  EXPECT_FALSE(map.Remove(50u));
  const uint32_t keys[] = {10, 20, 40, 60};
  ASSERT_EQ(map.Count(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(map.KeyAt(i), keys[i]);
  EXPECT_EQ(map.FindValue(60u), sixty);  // values do not move when keys do
  EXPECT_EQ(*sixty, 6);
  // Freed slots come back last-in, first-out.
  map.Insert(5, 500);
  // 30 was removed first and 50 second, so the free chain starts with the slot of 50, followed by
  // that of 30.
  EXPECT_EQ(map.FindValue(5u), fifty);
  map.Insert(45, 450);
  EXPECT_EQ(map.FindValue(45u), thirty);
  EXPECT_EQ(*map.FindValue(45u), 450);
}

TEST(SortedMap, StringKeysThatHashAlikeAreOneKey) {
  SortedMap<String, String> map;
  EXPECT_TRUE(map.Insert(String("Sprites/Icon"), String("a value longer than fifteen characters")).inserted);
  // Case and slash direction differ, yet the name is expected to hash like the first, so the
  // stored value stays.
  EXPECT_FALSE(map.Insert(String("SPRITES\\ICON"), String("other")).inserted);
  EXPECT_TRUE(map.Insert(String("sprites/other"), String("3")).inserted);
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_STREQ(map.FindValue(String("sprites\\icon"))->CStr(), "a value longer than fifteen characters");
  EXPECT_NE(map.FindValue(FixedString<255>("SPRITES/OTHER")), nullptr);  // any string type finds by hash
  // Keys are ordered by their name hash.
  EXPECT_LT(map.KeyAt(0).GetHash(), map.KeyAt(1).GetHash());
  EXPECT_TRUE(map.Remove(String("Sprites/ICON")));
  EXPECT_EQ(map.Count(), 1u);
  // Going from 1 entry to 41 grows the capacity from 2 to 64, so the strings are moved into new
  // storage five times.
  for (int i = 0; i < 40; ++i) map.Insert(String(("a rather long resource name number " + std::to_string(i)).c_str()), String("v"));
  EXPECT_EQ(map.Count(), 41u);
}

TEST(SortedMap, StopsAtTheLimitOfItsSixteenBitIndex) {
  SortedMap<uint32_t, uint32_t> map;
  map.Reserve(70000);
  ASSERT_EQ(map.Capacity(), 65535u);
  // The keys 0, 2, 4 ... 131,068 arrive in ascending order, so position key is the end of the map
  // each time and nothing shifts. InsertAt itself does not check the order.
  for (uint32_t key = 0; key < 65535; ++key) ASSERT_TRUE(map.InsertAt(key, key * 2, key));
  EXPECT_EQ(map.Count(), 65535u);
  const auto refused = map.Insert(1, 7);  // odd keys are absent
  EXPECT_FALSE(refused.inserted);
  EXPECT_EQ(refused.position, map.Count());
  // The full map is detected before the position is used, so it does not matter that key 1 belongs
  // at position 1.
  EXPECT_FALSE(map.InsertAt(0, 1, 7));
  EXPECT_EQ(map.Count(), 65535u);
  EXPECT_EQ(map.Find(1u), map.Count());
  // Every entry is intact, and removing one makes room again.
  for (uint32_t key = 0; key < 65535; key += 997) EXPECT_EQ(*map.FindValue(key * 2), key);
  ASSERT_TRUE(map.Remove(2000u));
  EXPECT_TRUE(map.Insert(1, 7).inserted);
  EXPECT_EQ(*map.FindValue(1u), 7u);
  EXPECT_EQ(map.Capacity(), 65535u);
}

TEST(SortedMap, GrowthKeepsEntriesAndDestroysEachValueOnce) {
  {
    SortedMap<uint32_t, Tracked> map;
    // 7 and 20 share no factor, so key * 7 % 20 yields each of 0 to 19 once, in scattered order:
    // 0, 7, 14, 1, 8 and so on.
    for (uint32_t key = 0; key < 20; ++key) map.Insert(key * 7 % 20, Tracked(std::to_string(key).c_str()));
    // The temporaries passed in and the values moved out of during growth must be gone by now,
    // leaving one object per entry.
    EXPECT_EQ(Tracked::live, 20);
    for (uint32_t key = 0; key < 20; ++key) EXPECT_EQ(map.FindValue(key * 7 % 20)->text, std::to_string(key));
    map.RemoveAt(3);
    EXPECT_EQ(Tracked::live, 19);
    const uint32_t capacity = map.Capacity();
    map.ClearItems();
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(map.Capacity(), capacity);
    // A cleared map reserving more replaces its arrays without leaking them.
    map.Reserve(capacity * 2);
    map.Insert(1, Tracked("again"));
    map.Insert(2, Tracked("and again"));
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(SortedMap, InsertingAnOwnEntryWhileGrowingCopiesItFirst) {
  SortedMap<uint32_t, Tracked> map;
  map.Insert(2, Tracked("a text long enough to live on the heap"));
  // The map must be full, 1 of 1, or the next insertion would not grow.
  ASSERT_EQ(map.Count(), map.Capacity());
  // The value refers into the storage that growth replaces, so it has to be copied before the old
  // slot is moved out of.
  EXPECT_TRUE(map.Insert(1, map.ValueAt(0)).inserted);
  EXPECT_EQ(map.FindValue(1u)->text, "a text long enough to live on the heap");
}

TEST(SortedMap, InsertingOwnEntriesWithRoomToSpareKeepsEveryEntry) {
  // No growth here: only the keys shift, and the value refers into the
  // value slots, one of which the new entry takes.
  SortedMap<std::string, Tracked> map;
  map.Reserve(8);
  map.Insert("m", Tracked("a text long enough to live on the heap, m"));
  map.Insert("t", Tracked("a text long enough to live on the heap, t"));
  const uint32_t capacity = map.Capacity();
  // The position is resolved before the insertion: 1 is t here, 1 is m once a is in, and 2 is t
  // again among a, m, t, z. The expected texts below follow from this.
  EXPECT_TRUE(map.Insert("a", map.ValueAt(1)).inserted);  // before both: every key shifts
  EXPECT_TRUE(map.Insert("z", map.ValueAt(1)).inserted);  // after all
  EXPECT_TRUE(map.Insert("p", map.ValueAt(2)).inserted);  // in the middle
  // KeyAt(1) is m, which is found before anything is stored, so the temporary is simply dropped.
  EXPECT_FALSE(map.Insert(map.KeyAt(1), Tracked("never stored")).inserted);  // an own, present key
  EXPECT_EQ(map.Capacity(), capacity);
  const std::map<std::string, std::string> expected = {{"a", "a text long enough to live on the heap, t"},
                                                       {"m", "a text long enough to live on the heap, m"},
                                                       {"p", "a text long enough to live on the heap, t"},
                                                       {"t", "a text long enough to live on the heap, t"},
                                                       {"z", "a text long enough to live on the heap, m"}};
  ASSERT_EQ(map.Count(), expected.size());
  uint32_t i = 0;
  for (const auto& [key, text] : expected) {
    EXPECT_EQ(map.KeyAt(i), key);
    EXPECT_EQ(map.ValueAt(i).text, text) << key;
    ++i;
  }
}

TEST(SortedMap, ResizeInsertMissingSwapAndClear) {
  SortedMap<uint32_t, int> a;
  SortedMap<uint32_t, int> b;
  a.Insert(1, 10);
  a.Insert(3, 30);
  b.Insert(2, 200);
  b.Insert(3, 300);
  // Only key 2 is copied; key 3 is present in both maps and keeps the 30 of this one.
  a.InsertMissing(b);
  ASSERT_EQ(a.Count(), 3u);
  EXPECT_EQ(*a.FindValue(2u), 200);
  EXPECT_EQ(*a.FindValue(3u), 30);

  a.Swap(b);
  EXPECT_EQ(a.Count(), 2u);
  EXPECT_EQ(b.Count(), 3u);

  b.Resize(0);  // has entries: kept
  EXPECT_EQ(b.Count(), 3u);
  b.Clear();
  EXPECT_EQ(b.Capacity(), 0u);
  b.Resize(5);
  // An explicit size is taken as it is, not rounded up to a doubling step.
  EXPECT_EQ(b.Capacity(), 5u);
  b.Resize(0);
  EXPECT_EQ(b.Capacity(), 0u);
  // After its storage was released the map allocates again on the next insertion.
  EXPECT_TRUE(b.Insert(4, 40).inserted);
}

}  // namespace
}  // namespace qon
