/*
 * Table-driven checks of text comparison in both argument orders and of copying at, below and
 * above the destination's capacity.
 */
#include "runtime/string_util.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/fixed_string.h"

namespace {

TEST(StringCompare, OrdersUnsignedBytes) {
  struct Case {
    const char* left;
    const char* right;
    int expected;
  };
  const Case cases[] = {
      {"a", "b", -1}, {"b", "a", 1},       {"ab", "a", 1},       {"a", "ab", -1},
      {"", "", 0},    {"same", "same", 0}, {"\xE9", "z", 1},      // 0xE9 is above 'z' as unsigned
      {"", nullptr, 0}, {"a", nullptr, 1},
  };
  for (const Case& c : cases) {
    const qon::FixedString<16> left(c.left);
    EXPECT_EQ(qon::StringCompare(left, c.right), c.expected) << c.left;
    // Swapping the arguments must negate the result, which also puts the null text on the left
    // side.
    EXPECT_EQ(qon::StringCompare(c.right, left), -c.expected) << c.left;
  }
}

TEST(StringCopy, NeverWritesPastTheDestination) {
  struct Case {
    size_t size;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {8, "abc", "abc"},  {4, "abc", "abc"},      {3, "abc", "ab"},    {1, "abc", ""},
      {8, "abcdefghijk", "abcdefg"}, {8, nullptr, ""}, {8, "", ""},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The filler makes a stray write visible in the bytes the copy must leave alone.
    std::memset(buffer, '#', sizeof(buffer));
    EXPECT_EQ(qon::StringCopy(buffer, c.size, c.text), buffer);
    EXPECT_STREQ(buffer, c.expected) << c.size;
    // Starts at the size passed in, not at the text's end: for size 3 it checks bytes 3 to 15.
    for (size_t i = c.size; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " size " << c.size;
  }
  // With size 0 even the terminator would be one byte too many.
  char untouched = '#';
  qon::StringCopy(&untouched, 0, "abc");
  EXPECT_EQ(untouched, '#');
}

}  // namespace
