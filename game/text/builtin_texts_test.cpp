#include "game/text/builtin_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(BuiltInTextsTest, TheBoxKeysHaveEnglishTextsThatStandInForMissingTables) {
  EXPECT_STREQ(GetBuiltInText("MENU_FAIL_MIN_REQ"), "Zembrolia cannot run on this computer.");
  EXPECT_STREQ(GetBuiltInText("menu_ok"), "OK") << "keys match without regard to case, as the tables' do";
  EXPECT_EQ(GetBuiltInText("MENU_SETTINGS"), nullptr);
  EXPECT_EQ(GetBuiltInText(nullptr), nullptr);

  const char* key = "MENU_ERR_CODE";
  const char* other = "MENU_SETTINGS";
  struct Case {
    const char* key;
    const char* looked;  // what the tables' lookup gave back
    const char* expected;
  };
  const Case cases[] = {
      {key, "Motif :", "Motif :"},  // the tables' text wins
      {key, key, "Reason:"},        // the tables lack it (the key came back)
      {key, "", "Reason:"},
      {key, nullptr, "Reason:"},
      {other, other, other},        // no built-in text: the key stays
      {"Zembrolia cannot run.\nReason: x", "Zembrolia cannot run.\nReason: x", "Zembrolia cannot run.\nReason: x"},
  };
  for (const Case& c : cases) EXPECT_STREQ(TextOrBuiltIn(c.key, c.looked), c.expected) << c.key;
}

}  // namespace
