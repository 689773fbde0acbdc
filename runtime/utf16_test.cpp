/*
 * Checks the UTF-8 and UTF-16 conversions in both directions, the strict capacity rule and the
 * handling of malformed text. The two directions differ: bad UTF-8 is replaced and still succeeds,
 * while an unpaired surrogate makes the way back fail.
 */
#include "runtime/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf16, RoundTrip) {
  // Covers characters of one, two, three and four UTF-8 bytes, besides the empty text.
  const char* texts[] = {"", "plain ascii", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 smile"};
  for (const char* text : texts) {
    char16_t wide[64];
    ASSERT_TRUE(qon::Utf8ToWide(text, wide, 64)) << text;
    char back[64];
    ASSERT_TRUE(qon::WideToUtf8(wide, back, 64)) << text;
    EXPECT_STREQ(back, text);
  }
  char16_t wide[8];
  ASSERT_TRUE(qon::Utf8ToWide("\xF0\x9F\x98\x80", wide, 8));
  // U+1F600 less 0x10000 is 0xF600: its upper bits give 0x3D and its low ten bits 0x200, added to
  // 0xD800 and 0xDC00.
  EXPECT_EQ(wide[0], 0xD83D);
  EXPECT_EQ(wide[1], 0xDE00);
  EXPECT_EQ(wide[2], 0);
}

TEST(Utf16, RefusesWhenTheResultDoesNotFitBelowCapacity) {
  char16_t wide[8];
  // The filler shows that a refused conversion wrote nothing.
  for (auto& unit : wide) unit = u'#';
  EXPECT_FALSE(qon::Utf8ToWide("abc", wide, 4));  // 4 units with the NUL: not below 4
  EXPECT_EQ(wide[0], u'#');
  EXPECT_TRUE(qon::Utf8ToWide("abc", wide, 5));
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_FALSE(qon::Utf8ToWide(nullptr, wide, 8));

  char narrow[4] = {'#', '#', '#', '#'};
  EXPECT_FALSE(qon::WideToUtf8(u"\u00E9\u00E9", narrow, 4));  // 5 bytes with the NUL
  EXPECT_EQ(narrow[0], '#');
  EXPECT_FALSE(qon::WideToUtf8(nullptr, narrow, 4));
}

TEST(Utf16, MalformedInput) {
  struct Case {
    const char* text;
    std::u16string expected;
  };
  // A rejected second byte is read afresh, so ED A0 80 gives three replacements, not one.
  const Case cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},              // invalid lead byte
      {"a\xC3", u"a\uFFFD"},                   // truncated at the end
      {"\xC3(", u"\uFFFD("},                   // bad continuation is read again
      {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const Case& c : cases) {
    char16_t wide[16];
    ASSERT_TRUE(qon::Utf8ToWide(c.text, wide, 16));
    EXPECT_EQ(std::u16string(wide), c.expected);
  }
  char narrow[16];
  // The high surrogate is followed by an ordinary letter, the low one has nothing before it.
  const char16_t lone_high[] = {u'a', 0xD800, u'b', 0};
  const char16_t lone_low[] = {0xDC00, 0};
  EXPECT_FALSE(qon::WideToUtf8(lone_high, narrow, 16));
  EXPECT_FALSE(qon::WideToUtf8(lone_low, narrow, 16));
}

}  // namespace
