/*
 * Checks the choice and the trimming through a table of locale values passed as arguments, so the
 * environment of the test run has no influence.
 */
#include "platform/user_language.h"

#include <gtest/gtest.h>

namespace {

TEST(UserLanguage, TakesTheFirstNonEmptyVariableCutBeforeTerritoryCodesetOrModifier) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_CH.UTF-8", "de"},
      {"", "fr_FR", "de_DE", "fr"},           // an empty LC_ALL is passed over
      {"it.UTF-8", "fr_FR", "de_DE", "it"},   // LC_ALL wins
      {nullptr, nullptr, "es@euro", "es"},
      {nullptr, nullptr, "C", "C"},
      {nullptr, nullptr, nullptr, ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    // The returned std::string is compared with the expected C string by content, not by address.
    EXPECT_EQ(platform::PickUserLanguage(c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.lang ? c.lang : "(null)");
  }
}

}  // namespace
