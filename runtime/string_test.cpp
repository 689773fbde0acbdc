/*
 * Checks when a String leaves its inline buffer, how large the new buffer is, and where it is
 * returned. Capacity tells the cases apart: 15 means inline, and a larger value is the exact
 * length asked for. The last two tests pass their own Heap, so that buffers can be traced to it
 * and running out of memory can be provoked.
 */
#include "runtime/string.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/hash_name.h"
#include "runtime/heap.h"
#include "runtime/memory_manager.h"

namespace {

TEST(String, StartsEmptyOnTheInlineBuffer) {
  const qon::String s;
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetCapacity(), 15);
  EXPECT_EQ(s.GetHash(), 0u);
  EXPECT_EQ(s.GetHeap(), nullptr);
  EXPECT_STREQ(s.CStr(), "");
}

TEST(String, ConstructorsGrowToFit) {
  const char* text = "0123456789abcdefghi";  // 19 characters
  const qon::String a(text);
  EXPECT_STREQ(a.CStr(), text);
  EXPECT_EQ(a.GetCapacity(), 19);
  // Twelve characters fit inline, so the count, not the length of the whole text, decides whether
  // to grow.
  const qon::String b(text, 12, nullptr);
  EXPECT_STREQ(b.CStr(), "0123456789ab");
  const qon::String c("ab", 12, nullptr);  // n beyond the text
  EXPECT_STREQ(c.CStr(), "ab");
  const qon::String d(nullptr, nullptr);
  EXPECT_TRUE(d.IsEmpty());
  const qon::String e(100, nullptr);
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(e.GetCapacity(), 100);
  // A literal 0 selects the int constructor, which reserves nothing for 0.
  const qon::String f(0, nullptr);
  EXPECT_EQ(f.GetCapacity(), 15);

  const qon::String copy(a);
  EXPECT_STREQ(copy.CStr(), text);
  EXPECT_NE(copy.CStr(), a.CStr());
  EXPECT_EQ(copy.GetHash(), qon::HashName(text));
}

TEST(String, OwnOperatorsGrowButAppendDoesNot) {
  const char* text = "0123456789abcdefghi";
  qon::String s;
  s.Append(text);
  EXPECT_STREQ(s.CStr(), "0123456789abcde");
  s = text;
  EXPECT_STREQ(s.CStr(), text);
  // Room is 19 - 19 = 0, so WriteAt copies nothing.
  s.Append("XYZ");  // capacity is exactly 19 now
  EXPECT_STREQ(s.CStr(), text);

  const qon::String longer("a much longer text of forty characters..");
  s = longer;
  EXPECT_STREQ(s.CStr(), longer.CStr());
  EXPECT_EQ(s.GetHash(), longer.GetHash());

  // Assignment is not virtual: through this reference the StringBase operator runs, which cuts and
  // does not grow. "short" fits either way.
  qon::StringBase& base = s;
  base = "short";
  EXPECT_STREQ(s.CStr(), "short");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(String, ReserveZeroReturnsToInlineBuffer) {
  qon::String s("twenty characters...", nullptr);
  EXPECT_EQ(s.GetCapacity(), 20);
  s.Reserve(0);  // not empty: nothing
  EXPECT_EQ(s.GetCapacity(), 20);
  // Clear empties the text but keeps the heap buffer; the Reserve(0) that follows gives it back.
  s.Clear();
  s.Reserve(0);
  EXPECT_EQ(s.GetCapacity(), 15);
  EXPECT_TRUE(s.IsEmpty());
  s = "another twenty chars";
  EXPECT_EQ(s.GetCapacity(), 20);
  EXPECT_STREQ(s.CStr(), "another twenty chars");
}

TEST(String, ReserveKeepsTextAndRefusesBeyondSixteenBits) {
  qon::String s("keep me");
  EXPECT_TRUE(s.Reserve(10));  // within capacity: nothing
  EXPECT_EQ(s.GetCapacity(), 15);
  EXPECT_TRUE(s.Reserve(qon::String::kMaxCapacity));
  EXPECT_EQ(s.GetCapacity(), qon::String::kMaxCapacity);
  EXPECT_STREQ(s.CStr(), "keep me");
  // 65535 is the mark for an unknown length, so it cannot also be a capacity.
  EXPECT_FALSE(s.Reserve(65535));
  EXPECT_FALSE(s.Reserve(70000));
  EXPECT_EQ(s.GetCapacity(), qon::String::kMaxCapacity);
  EXPECT_STREQ(s.CStr(), "keep me");
}

// Narrowed to 16 bits too early, 70,000 would become 4,464 and 65,536 would become 0. Lengths
// therefore stay size_t until ReserveForText or Reserve has compared them with the limit.
TEST(String, TextBeyondSixteenBitsIsCutNotWrapped) {
  const std::string huge(70000, 'h');
  const qon::String s(huge.c_str());
  EXPECT_EQ(s.GetLength(), qon::String::kMaxCapacity);
  qon::String t;
  t = huge.c_str();
  EXPECT_EQ(t.GetLength(), qon::String::kMaxCapacity);
  const qon::String u(65536, nullptr);  // refused: stays inline
  EXPECT_EQ(u.GetCapacity(), 15);
}

TEST(String, GrowsOnItsOwnHeapAndGivesTheBufferBack) {
  qon::Heap heap;
  // The heap is declared before the strings that use it, so it is destroyed after they have
  // returned their buffers.
  ASSERT_TRUE(heap.Initialize("Strings", 64 * 1024, 0, &qon::MemoryManager::GetSystemHeap()));
  const uint32_t before = heap.GetTotalFree();
  {
    qon::String s("a name longer than the inline buffer", &heap);
    EXPECT_TRUE(heap.Contains(s.CStr()));
    // The owner is found from the address alone, which is how Free can work without being told the
    // heap.
    EXPECT_EQ(qon::MemoryManager::Instance().FindHeap(s.CStr()), &heap);
    EXPECT_LT(heap.GetTotalFree(), before);
    // The new 201-byte block is allocated before the old one is freed, so the heap must hold both
    // for a moment.
    s.Reserve(200);  // moves to a larger block; the old one goes back
    EXPECT_TRUE(heap.Contains(s.CStr()));
    EXPECT_STREQ(s.CStr(), "a name longer than the inline buffer");
  }
  // Leaving the inner scope ran the destructor, so an equal total shows that both blocks came
  // back.
  EXPECT_EQ(heap.GetTotalFree(), before);

  qon::String s("short", &heap);  // fits inline: the heap is not touched
  EXPECT_FALSE(heap.Contains(s.CStr()));
  EXPECT_EQ(heap.GetTotalFree(), before);
}

TEST(String, ReserveFailsCleanlyWhenTheHeapIsEmpty) {
  qon::Heap empty;
  ASSERT_TRUE(empty.Initialize("Empty", 0, 0, &qon::MemoryManager::GetSystemHeap()));
  qon::String s("inline text", &empty);
  // The allocation of 101 bytes yields null, and Reserve returns before it changes the buffer or
  // the capacity.
  EXPECT_FALSE(s.Reserve(100));
  EXPECT_EQ(s.GetCapacity(), 15);
  EXPECT_STREQ(s.CStr(), "inline text");

  // A constructor that cannot grow keeps what fits inline.
  const qon::String cut("0123456789abcdefghi", &empty);
  // The constructor ignores the failed reserve, and Assign then cuts the 19 characters at 15.
  EXPECT_STREQ(cut.CStr(), "0123456789abcde");
}

}  // namespace
