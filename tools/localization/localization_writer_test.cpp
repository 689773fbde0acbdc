/*
 * Checks the localization writer against the game's own reader: sources are parsed, written to
 * tables in memory and adopted by a Localization, whose answers are then compared with the source.
 * The two remaining tests stop at the parsers and cover the spelling of numbers and the refusal of
 * malformed lines.
 */
#include "tools/localization/localization_writer.h"

#include <gtest/gtest.h>

#include "game/text/localization.h"
#include "game/text/localization_text.h"

namespace {

using namespace localization_builder;

TEST(LocalizationWriter, SourcesRoundTripThroughTheReader) {
  // The lines mix a comment, a blank line, a CRLF end, an indented key, a second '=' and an empty
  // text; four pairs must remain.
  const std::string textSource =
      "# interface texts\n"
      "\n"
      "MENU_YES = Oui\r\n"
      "  MENU_EQ =a = b\n"
      "MENU_EMPTY =\n"
      "MENU_LINES = one\\ntwo `quoted`\n";
  std::vector<TextPair> pairs;
  std::string error;
  ASSERT_TRUE(ParseTextSource(textSource, &pairs, &error)) << error;
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[1].key, "MENU_EQ");
  EXPECT_EQ(pairs[1].text, "a = b");
  const std::vector<uint8_t> textBytes = WriteTextTable(pairs);

  // The heading is itself a comment line. The first entry has a bar inside its subtitle, the
  // second has neither event nor subtitle.
  const std::string speechSource =
      "# talk key | line | group | variant | event | classic text | subtitle\n"
      "0x10 | 1 | 1002 | -3 | HRO_1 | A brass key! | Une cl\xC3\xA9 | en laiton\\n!\n"
      "5 | 0 | 0 | 0 | | Hm. |\n";
  std::vector<SpeechEntry> entries;
  ASSERT_TRUE(ParseSpeechSource(speechSource, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  const std::vector<uint8_t> speechBytes = WriteSpeechTable(entries);

  Localization texts;
  ASSERT_TRUE(texts.AdoptTextTable(textBytes.data(), static_cast<uint32_t>(textBytes.size()), "fr.uitext.info"));
  ASSERT_TRUE(texts.AdoptSpeechTable(speechBytes.data(), static_cast<uint32_t>(speechBytes.size()), "fr.speech.info"));
  // The key is found although its case differs from the source.
  EXPECT_STREQ(texts.Lookup("menu_yes"), "Oui");
  EXPECT_STREQ(texts.Lookup("MENU_EQ"), "a = b");
  // An empty text was written as offset 0, and the lookup then answers with the key itself.
  EXPECT_STREQ(texts.Lookup("MENU_EMPTY"), "MENU_EMPTY");
  EXPECT_STREQ(texts.Lookup("MENU_LINES"), "one\ntwo \"quoted\"");

  // The search text differs from the source in case and lacks the '!', yet must reach the same
  // entry.
  SpeechLine line = texts.FindSpeechByText("a brass key");
  ASSERT_TRUE(line);
  // The source wrote this key as 0x10.
  EXPECT_EQ(line.TalkKey(), 16u);
  EXPECT_EQ(line.LineNumber(), 1);
  EXPECT_EQ(line.Group(), 1002);
  EXPECT_EQ(line.Variant(), -3);
  EXPECT_STREQ(line.EventName(), "HRO_1");
  EXPECT_STREQ(line.Text(), "Une cl\xC3\xA9 | en laiton\n!");
  line = texts.FindSpeechByKey(5, 0);
  ASSERT_TRUE(line);
  EXPECT_EQ(line.EventName(), nullptr);  // empty fields are written as no string
  EXPECT_EQ(line.Text(), nullptr);
  EXPECT_EQ(line.TextHash(), HashTextKey("Hm."));
}

TEST(LocalizationWriter, NumbersAreDecimalEvenWithALeadingZeroOrHexadecimalAfter0x) {
  std::vector<SpeechEntry> entries;
  std::string error;
  // Read as octal, "010" would be 8, and "09" and "-08" would stop at a digit that octal does not
  // have.
  ASSERT_TRUE(ParseSpeechSource("010 | 09 | 0X1f | -08 | | Hm. |\n", &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].talkKey, 10u);
  EXPECT_EQ(entries[0].line, 9);
  EXPECT_EQ(entries[0].group, 31);
  EXPECT_EQ(entries[0].variant, -8);
}

TEST(LocalizationWriter, RefusesMalformedSourceLines) {
  struct Case {
    bool speech;
    const char* source;
  };
  const Case cases[] = {
      {false, "NO_EQUALS_SIGN\n"},
      {false, " = text without a key\n"},
      {true, "1 | 0 | 0 | 0 | ev | text\n"},              // six fields
      {true, "x | 0 | 0 | 0 | ev | text | sub\n"},        // not a number
      {true, "1 | 40000 | 0 | 0 | ev | text | sub\n"},    // line out of range
      {true, "-1 | 0 | 0 | 0 | ev | text | sub\n"},       // negative talk key
  };
  for (const Case& c : cases) {
    std::string error;
    if (c.speech) {
      std::vector<SpeechEntry> entries;
      EXPECT_FALSE(ParseSpeechSource(c.source, &entries, &error)) << c.source;
    } else {
      std::vector<TextPair> pairs;
      EXPECT_FALSE(ParseTextSource(c.source, &pairs, &error)) << c.source;
    }
    // Only the line number is checked, which leaves the rest of the wording free to change.
    EXPECT_NE(error.find("line 1"), std::string::npos) << c.source;
  }
}

}  // namespace
