/*
 * Pins down what the formatter prints, through tables of calls beside their expected texts. The
 * table cases run through Formatted, which gives the output 255 characters, and number forms
 * shared with C are compared with snprintf through Printed. Later tests cover outputs of other
 * sizes and call the integer and placeholder parsers directly, since they also check where the
 * cursor stops.
 */
#include "runtime/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/fixed_string.h"
#include "runtime/string.h"

namespace {

// The buffer must hold the longest expected text; %.99e of 7 is the widest here at 105 characters.
std::string Printed(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), format, values...);
  return buffer;
}

// The result is copied into a std::string because out ends with the call; text beyond 255
// characters is already cut by then.
template <typename... Args>
std::string Formatted(const char* format, const Args&... args) {
  qon::FixedString<255> out;
  qon::Format(out, format, args...);
  return out.CStr();
}

TEST(Format, Examples) {
  struct Case {
    std::string actual;
    std::string expected;
  };
  // A slot without an argument is 0, so "{0}{1}{2}" with 1 and 2 gives "120". A bad placeholder
  // ends the output where it stands, so the y after it never appears. The two-character limit on
  // precision refuses D100 but takes D+1, whose sign counts as one of the two.
  const Case cases[] = {
      {Formatted("{0:D2}/{1:D2}/{2:D4}", 5, 7, 2015), "05/07/2015"},
      {Formatted("{0:D2}", 123), "123"},  // a precision pads, never cuts
      {Formatted("{0:D2}", -5), "-05"},
      {Formatted("{0}", -12), "-12"},
      {Formatted("{0:X}", -1), "FFFFFFFFFFFFFFFF"},
      {Formatted("{0:x4}", 255), "00ff"},
      {Formatted("{0:F}", 3), "3.00"},
      {Formatted("{0:F3}", 3), "3.000"},
      {Formatted("{0:F0}", 3), "3.00"},
      {Formatted("{{{0}}}", "ab"), "{ab}"},
      {Formatted("{0:S3}", "abcdef"), "abc"},
      {Formatted("{0}", static_cast<const char*>(nullptr)), "(null)"},
      {Formatted("{0}{1}{2}", 1, 2), "120"},
      {Formatted("a{9}b", 1), "ab"},
      {Formatted("a{10}b", 1), "a"},
      {Formatted("a}b"), "a"},
      {Formatted("x{0:Q}y", 1), "x"},
      {Formatted("x{0:D100}y", 1), "x"},
      {Formatted("x{-1}y", 1), "x"},
      {Formatted("x{}y", 1), "x"},
      {Formatted("x{0:}y", 1), "x"},
      {Formatted("x{0y", 1), "x"},
      {Formatted("x{0:D-1}y", 1), "x"},
      {Formatted("x{0:D+1}y", 1), "x1y"},
      {Formatted("{0:S}", 42), ""},
      {Formatted("{1} {0}", "world", "hello"), "hello world"},
      {Formatted("{0:E}", "abcdefgh"), "abcdef"},  // text takes the letter's default precision
      {Formatted("{0:x}", static_cast<int16_t>(-1)), "ffffffffffffffff"},
      {Formatted("{0:D}", static_cast<uint8_t>(200)), "200"},
      {Formatted("{0:D}", 4000000000u), "4000000000"},
      {Formatted("{0:F1}", -7), "-7.0"},
      {Formatted("}}{{"), "}{"},
      {Formatted("{0} {1:X}", qon::String("name"), 0xBEEFu), "name BEEF"},
      {Formatted("{0:s2}", qon::FixedString<8>("abc")), "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Where numbers follow the C library's forms, they must equal snprintf.
TEST(Format, NumbersMatchSnprintf) {
  struct Case {
    std::string actual;
    std::string expected;
  };
  // The expected side passes double or long long values, the types the formatter converts to.
  // INT32_MIN checks that sign and value survive widening, and G99 is the largest precision a
  // placeholder can carry.
  const Case cases[] = {
      {Formatted("{0:E}", 1500), Printed("%E", 1500.0)},
      {Formatted("{0:e}", -1500), Printed("%e", -1500.0)},
      {Formatted("{0:E2}", 123456789), Printed("%.2E", 123456789.0)},
      {Formatted("{0:e}", 4294967295u), Printed("%e", 4294967295.0)},
      {Formatted("{0:E}", static_cast<int16_t>(-32768)), Printed("%E", -32768.0)},
      {Formatted("{0:D7}", -42), Printed("%.7lli", -42LL)},
      {Formatted("{0:g}", INT32_MIN), Printed("%lli", static_cast<long long>(INT32_MIN))},
      {Formatted("{0:G99}", INT32_MIN), Printed("%.99lli", static_cast<long long>(INT32_MIN))},
      {Formatted("{0:d3}", 4000000000u), Printed("%.3llu", 4000000000ULL)},
      {Formatted("{0:X12}", 0xABCDu), Printed("%.12llX", 0xABCDULL)},
      {Formatted("{0:x}", -2), Printed("%llx", static_cast<unsigned long long>(-2LL))},
      {Formatted("{0:e99}", 7), Printed("%.99e", 7.0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, OutputIsCutAtCapacity) {
  const std::string text(300, 'w');
  EXPECT_EQ(Formatted("{0}", text.c_str()), std::string(255, 'w'));
  // The second text has room for only 55 of its 200 characters, and the full output ends the loop
  // before "{{" is read.
  EXPECT_EQ(Formatted("{0}{0}{{", std::string(200, 'v').c_str()), std::string(255, 'v'));

  qon::FixedString<6> small;
  // The number alone is 000000001, so six zeros fill the string and neither the 1 nor the "!"
  // fits.
  qon::Format(small, "{0:D9}!", 1);
  EXPECT_STREQ(small.CStr(), "000000");

  qon::String grown("previous text that is long");  // an existing String keeps its capacity
  qon::Format(grown, "{0}", "x");
  EXPECT_STREQ(grown.CStr(), "x");
  // An empty String has room for 15 characters, which formatting does not enlarge, so 19
  // characters lose their last four.
  qon::String inline_only;
  qon::Format(inline_only, "{0}", "0123456789abcdefghi");
  EXPECT_STREQ(inline_only.CStr(), "0123456789abcde");
}

TEST(Format, OwnOutputForOneText) {
  const qon::FixedString<255> name = qon::Format("{0}://{0}", "fonts");
  EXPECT_STREQ(name.CStr(), "fonts://fonts");
  EXPECT_EQ(name.GetCapacity(), 255);
}

TEST(Format, ParseInt) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
    int consumed;
  };
  const Case cases[] = {
      {"12}", true, 12, 2},    {"+7", true, 7, 2},          {"-30x", true, -30, 3}, {"-", false, 0, 0},
      {"x1", false, 0, 0},     {"", false, 0, 0},           {"0", true, 0, 1},
      {"99999999999", true, INT32_MAX, 11},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    const char* cursor = c.text;
    EXPECT_EQ(qon::FormatParseInt(value, cursor), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    } else {
      // A failed parse must leave the cursor at the start.
      EXPECT_EQ(cursor, c.text) << c.text;
    }
  }
}

TEST(Format, NextPlaceholderParsesSpec) {
  qon::FixedString<32> out;
  qon::FormatSpec spec{};
  const char* cursor = "ab{{c{3:e4}rest";
  ASSERT_TRUE(qon::FormatNextPlaceholder(out, spec, cursor, 9));
  EXPECT_STREQ(out.CStr(), "ab{c");
  EXPECT_EQ(spec.index, 3);
  EXPECT_EQ(spec.type, qon::FormatSpec::kLowerE);
  EXPECT_EQ(spec.precision, 4);
  EXPECT_STREQ(cursor, "rest");
  // The second call meets the end of the text: it copies "rest" and resets the index, which still
  // held 3.
  ASSERT_TRUE(qon::FormatNextPlaceholder(out, spec, cursor, 9));
  EXPECT_EQ(spec.index, -1);
  EXPECT_STREQ(out.CStr(), "ab{crest");
}

}  // namespace
