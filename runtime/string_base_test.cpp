// StringBase behaviour, exercised through the two concrete strings: the writes
// that never grow, the cached length and hash, and the searches.

#include "runtime/string_base.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/fixed_string.h"
#include "runtime/hash_name.h"
#include "runtime/string.h"

namespace {

// Covers both ways a write meets a full buffer: WriteAt copies the part that fits, while
// AppendChar returns early.
TEST(StringBase, AppendIsCutAtCapacityAndIgnoresNull) {
  qon::String s;
  s.Append("0123456789abcdefghi");  // 19 characters, no reserve
  EXPECT_STREQ(s.CStr(), "0123456789abcde");
  EXPECT_EQ(s.GetLength(), 15);
  EXPECT_EQ(s.GetCapacity(), 15);
  s.Append(nullptr);
  s.Append(nullptr, 4);
  s.AppendChar('x');  // full: nothing
  EXPECT_STREQ(s.CStr(), "0123456789abcde");

  qon::FixedString<8> f;
  f.Append("abc");
  f.Append("defgh", 2);
  f.AppendChar('!');
  EXPECT_STREQ(f.CStr(), "abcde!");
  qon::FixedString<4> other("wxyz");
  // "abcde!" fills 6 of 8 characters, so only "wx" of the four still fits.
  f.Append(other);
  EXPECT_STREQ(f.CStr(), "abcde!wx");
}

TEST(StringBase, WriteAtCutsReplacesAndStopsAtNul) {
  struct Case {
    const char* initial;
    uint16_t position;
    const char* text;
    uint16_t n;
    const char* expected;
  };
  // Each row starts from a fresh string of capacity 8. In the cut row, position 6 leaves room for
  // 2 of the ten digits.
  const Case cases[] = {
      {"abcdef", 3, "XY", 0, "abc"},                           // n = 0 cuts at the position
      {"abcdef", 2, "XYZ", 2, "abXY"},                         // n characters, then the text ends there
      {"abcdef", 2, "XY", 10, "abXY"},                         // the source's NUL ends the copy
      {"abcdef", 6, "0123456789", qon::StringBase::kWholeText, "abcdef01"},  // cut at capacity 8
      {"", 0, "", qon::StringBase::kWholeText, ""},
  };
  for (const Case& c : cases) {
    qon::FixedString<8> s(c.initial);
    s.WriteAt(c.position, c.text, c.n);
    EXPECT_STREQ(s.CStr(), c.expected) << c.initial << " at " << c.position;
    // WriteAt keeps the length and the hash apart from the bytes, so a right text alone would not
    // show that they are right.
    EXPECT_EQ(s.GetLength(), std::strlen(c.expected));
    EXPECT_EQ(s.GetHash(), qon::HashName(c.expected));
  }
}

TEST(StringBase, WritesFromOwnBufferAreSafe) {
  qon::FixedString<10> s("abcd");
  s.Append(s);  // source and destination overlap
  EXPECT_STREQ(s.CStr(), "abcdabcd");
  // The length is 8 of 10, so two characters are copied. The first one overwrites the NUL that
  // ends the source, which is why the count has to be known before the move.
  s.Append(s.CStr());  // own text by pointer: measured before writing
  EXPECT_STREQ(s.CStr(), "abcdabcdab");
  // This pointer is inside the buffer but is not its start, so Assign's own-text shortcut does not
  // apply and WriteAt moves "cdab" down from index 6.
  s.Assign(s.At(6));  // tail moved to the front
  EXPECT_STREQ(s.CStr(), "cdab");
  s.Assign(s.CStr());  // own buffer: unchanged
  EXPECT_STREQ(s.CStr(), "cdab");
  const qon::StringBase& same = s;
  s = same;
  EXPECT_STREQ(s.CStr(), "cdab");
}

TEST(StringBase, AssignFormsAndHashCopy) {
  qon::String source("Sprites/Icon");
  qon::FixedString<32> s("old");
  s.Assign(source);
  EXPECT_STREQ(s.CStr(), "Sprites/Icon");
  // The expected name differs in case and slash direction, so this also relies on HashName
  // treating both spellings alike.
  EXPECT_EQ(s.GetHash(), qon::HashName("SPRITES\\ICON"));

  s.Assign("text", 2);
  EXPECT_STREQ(s.CStr(), "te");
  s.Assign(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  // Puts text back first, so that the null form with a count has something to clear.
  s.Assign("abc");
  s.Assign(nullptr, 2);
  EXPECT_TRUE(s.IsEmpty());

  s.AssignPrefix(source, 7);
  EXPECT_STREQ(s.CStr(), "Sprites");
  EXPECT_EQ(s.GetHash(), qon::HashName("sprites"));
  // A count of 0 takes WriteAt's cutting branch at position 0, which leaves an empty text and a
  // zero hash.
  s.AssignPrefix(source, 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetHash(), 0u);

  s.AssignChar('Q');
  EXPECT_STREQ(s.CStr(), "Q");
  EXPECT_EQ(s.GetHash(), qon::HashName("q"));
}

// The source holds 300 characters and the target 255. The lengths differ after the copy, so Assign
// must not take the source's hash, and GetHash computes one from the 255 characters kept.
TEST(StringBase, CutCopyHashesTheCutText) {
  const std::string long_text(300, 'k');
  const qon::String source(long_text.c_str(), nullptr);
  EXPECT_EQ(source.GetLength(), 300);
  qon::FixedString<255> s;
  s.Assign(source);
  EXPECT_EQ(s.GetLength(), 255);
  EXPECT_EQ(s.GetHash(), qon::HashName(std::string(255, 'k').c_str()));
  EXPECT_NE(s.GetHash(), source.GetHash());
}

TEST(StringBase, WritableBufferRecomputesLengthAndHash) {
  qon::FixedString<8> s("abc");
  // Caches a hash before the direct write; if GetWritableBuffer did not drop it, the later check
  // would get the hash of "abc".
  EXPECT_EQ(s.GetHash(), qon::HashName("abc"));
  char* buffer = s.GetWritableBuffer();
  std::strcpy(buffer, "hello");
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(s.GetHash(), qon::HashName("hello"));
  EXPECT_EQ(s.End(), s.CStr() + 5);

  // A writer that fills the whole buffer without a NUL is cut at the capacity.
  buffer = s.GetWritableBuffer();
  // Nine bytes cover the 8 characters and the terminator's place as well.
  std::memset(buffer, 'z', 9);
  // This query has to come before the text is compared: GetLength puts the NUL back at index 8,
  // and CStr alone does not.
  EXPECT_EQ(s.GetLength(), 8);
  EXPECT_STREQ(s.CStr(), "zzzzzzzz");

  s.Clear();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetHash(), 0u);
}

TEST(StringBase, Searches) {
  const qon::FixedString<32> s("path/to/file.ext");
  const qon::FixedString<8> needle("to");
  EXPECT_EQ(s.Find("file"), s.CStr() + 8);
  EXPECT_EQ(s.Find(needle), s.CStr() + 5);
  EXPECT_EQ(s.Find("none"), nullptr);
  EXPECT_EQ(s.Find(""), s.CStr());
  EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), nullptr);
  // The result is the earliest match in the text, not the first character of the set: '/' is at 4
  // and '.' only at 12.
  EXPECT_EQ(s.FindFirstOf("./"), s.CStr() + 4);
  EXPECT_EQ(s.FindFirstOf("#"), nullptr);
  EXPECT_EQ(s.FindFirstOf(""), nullptr);
  EXPECT_EQ(s.FindFirstOf(nullptr), nullptr);
  EXPECT_EQ(s.FindLast('/'), s.CStr() + 7);
  EXPECT_EQ(s.FindLast('#'), nullptr);

  const qon::FixedString<4> empty;
  EXPECT_EQ(empty.FindLast('a'), nullptr);
  EXPECT_EQ(empty.FindFirstOf("a"), nullptr);
  EXPECT_EQ(empty.GetHash(), 0u);
}

}  // namespace
