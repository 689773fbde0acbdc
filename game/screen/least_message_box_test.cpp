#include "game/screen/least_message_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Every byte 10 wide.
float TenEach(const char*, uint32_t bytes) { return 10.0f * static_cast<float>(bytes); }

// A text layout drops the rest of a text at a word wider than its wrap width:
// such words are broken, preferably after a '/', '.' or ','.
TEST(LeastMessageBoxWords, WordsWiderThanTheBoxAreBrokenWhereTheyFit) {
  const struct {
    const char* text;
    float width;
    const char* broken;
  } cases[] = {
      {"short words stay", 100.0f, "short words stay"},
      {"(localization/en.uitext.info)", 150.0f, "(localization/\nen.uitext.info)"},
      {"abcdefghij", 40.0f, "abcd\nefgh\nij"},                // no mark: where it stops fitting
      {"x /abcdef", 30.0f, "x /ab\ncde\nf"},                  // a mark at the word's start is no cut
      {"Reason:\n(quorb.ant: missing)", 80.0f, "Reason:\n(quorb.\nant: missing)"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 30.0f, "\xC3\xA9\n\xC3\xA9\n\xC3\xA9"},  // never inside a character
      {"wide", 5.0f, "w\ni\nd\ne"},                           // one character a line at least
      {"x", 5.0f, "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(BreakLongWords(c.text, c.width, &TenEach), c.broken) << c.text;
}

}  // namespace
