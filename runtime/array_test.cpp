/*
 * Exercises growth, shifting, copying and release of the array through its public interface. Plain
 * ints take the bitwise paths, while a counting element type takes the paths that construct and
 * destroy one by one. That type's counter is shared between tests, so each test using it has to
 * bring the total back to zero.
 */
#include "runtime/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qon {
namespace {

// Counts live instances so that leaks and double destruction show up as a wrong total.
struct Tracked {
  static inline int live = 0;
  std::string text;
  Tracked(const char* t = "") : text(t) { ++live; }  // NOLINT: implicit from text for brevity
  Tracked(const Tracked& other) : text(other.text) { ++live; }
  Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { ++live; }
  // Assignment reuses an existing object, so the count stays as it is.
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --live; }
};

template <typename T>
std::vector<T> Contents(const Array<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

std::vector<std::string> Texts(const Array<Tracked>& a) {
  std::vector<std::string> out;
  for (const Tracked& t : a) out.push_back(t.text);
  return out;
}

TEST(Array, AllocatesNothingUntilFirstUseThenDoublesFromOne) {
  Array<int> a;
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Capacity(), 0u);
  EXPECT_EQ(a.GetAlignment(), 0u);
  // Appends 3, 5 and 9 find the buffer full at 2, 4 and 8 elements and double it; the others fit.
  const uint32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (uint32_t i = 0; i < 9; ++i) {
    a.PushBack(static_cast<int>(i));
    EXPECT_EQ(a.Capacity(), expected[i]) << "after append " << i + 1;
  }
  EXPECT_EQ(a.GetAlignment(), 4u);
  EXPECT_EQ(Contents(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Array, ReserveAndResizeGrowToExactlyTheSizeAsked) {
  Array<int> a;
  a.Reserve(5);
  EXPECT_EQ(a.Capacity(), 5u);
  a.Reserve(3);
  EXPECT_EQ(a.Capacity(), 5u);
  // Exactly 7, where doubling the capacity of 5 would have given 10.
  a.Resize(7, 9);
  EXPECT_EQ(a.Capacity(), 7u);
  EXPECT_EQ(Contents(a), (std::vector<int>(7, 9)));
  a.Resize(2);
  EXPECT_EQ(a.Capacity(), 7u);
  EXPECT_EQ(Contents(a), (std::vector<int>{9, 9}));
  a.Clear();
  EXPECT_EQ(a.Capacity(), 7u);  // Clear keeps the buffer
  a.PushBack(1);
  a.Resize(0);
  EXPECT_EQ(a.Capacity(), 0u);  // Resize(0) releases it
  EXPECT_EQ(a.Data(), nullptr);
}

TEST(Array, InsertAndEraseKeepOrderAndBalanceLifetimes) {
  {
    Array<Tracked> a;
    for (const char* t : {"a", "b", "c", "d"}) a.PushBack(Tracked(t));
    // Four appends filled a capacity of 4, so this insert grows to 8; the next two shift elements
    // within that buffer.
    a.Insert(0, Tracked("front"));
    a.Insert(3, Tracked("mid"));
    a.Insert(a.Count(), Tracked("back"));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"front", "a", "b", "mid", "c", "d", "back"}));
    a.Erase(2, 3);  // b, mid, c
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"front", "a", "d", "back"}));
    a.Erase(a.Count() - 1);
    a.Erase(0, 0);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"front", "a", "d"}));
    // Temporaries are gone by now and Texts copies only strings, so the live total equals the
    // array's count.
    EXPECT_EQ(Tracked::live, 3);
    a.Resize(5, Tracked("x"));
    EXPECT_EQ(Tracked::live, 5);
    a.Resize(1);
    EXPECT_EQ(Tracked::live, 1);
  }
  // Checked outside the inner scope so that the array's destructor has already run.
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Array, AppendingAnOwnElementAtCapacitySurvivesGrowth) {
  Array<Tracked> a;
  a.PushBack(Tracked("a long text that lives on the heap of std::string"));
  // A full buffer is the point of the test: the next append must reallocate while its argument
  // still lies in the old storage.
  ASSERT_EQ(a.Count(), a.Capacity());
  a.PushBack(a[0]);
  // Again full, at 2 of 2, so this insert grows as well, to 4; the Resize below then asks for 5
  // and reallocates once more.
  a.Insert(0, a[1]);
  a.Resize(a.Capacity() + 1, a[0]);
  for (const Tracked& t : a) EXPECT_EQ(t.text, "a long text that lives on the heap of std::string");
  // Released by hand because the array is still in scope when the count is checked.
  a.FreeStorage();
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Array, CopiesKeepHeapAndAlignment) {
  Array<int> a(nullptr, 16);
  a.PushBack(1);
  a.PushBack(2);
  const Array<int> b(a);
  EXPECT_EQ(b.GetAlignment(), 16u);
  EXPECT_EQ(Contents(b), (std::vector<int>{1, 2}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Data()) % 16, 0u);

  const int stored[] = {5, 6, 7};
  const Array<int> fromData = Array<int>::CopyFromBlobArray(stored, 3);
  EXPECT_EQ(fromData.Capacity(), 3u);
  EXPECT_EQ(fromData.GetAlignment(), 4u);
  EXPECT_EQ(Contents(fromData), (std::vector<int>{5, 6, 7}));

  Array<int> moved(std::move(a));
  // The move detaches its source, leaving it empty and without a claim on the buffer.
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(Contents(moved), (std::vector<int>{1, 2}));
}

TEST(Array, ElementsKeepTheirNaturalAlignment) {
  // The type's alignment of 32 exceeds the default of 4, and storage uses the larger of the two.
  struct alignas(32) Wide {
    float v[8];
  };
  Array<Wide> a;  // asks for the default of 4
  a.PushBack(Wide{});
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a.Data()) % 32, 0u);
  Array<void*> pointers;
  pointers.PushBack(nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers.Data()) % alignof(void*), 0u);
}

TEST(Array, DetachForgetsTheBufferAndItsElements) {
  Array<int> a;
  a.PushBack(3);
  int* handedOver = a.Data();
  a.Detach();
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Count(), 0u);  // no stale count left pointing at the old buffer
  EXPECT_EQ(a.Capacity(), 0u);
  // The array is usable after Detach and allocates a fresh buffer here, leaving the old one alone.
  a.PushBack(4);
  EXPECT_EQ(a[0], 4);
  // Detach frees nothing, so whoever took the pointer has to return it.
  ContainerFree(handedOver);
}

}  // namespace
}  // namespace qon
