#include "game/text/localization_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/string.h"

namespace {

TEST(HashTextKey, AdvancesOnlyOnDigitsAndLettersIgnoringCase) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"A", 513630},  // 65 x 7902
      {"a", 513630},
      {"ab", 8992},   // 65 x 7902 ^ 66 x 7903
      {"AB", 8992},
      {"a-b!", 8992},
      {"?!", 0},
      {"", 0},
      {"\xE9\xE9 ", 0},  // bytes above 127 are skipped
      {"0", 48 * 7902},
  };
  for (const Case& c : cases) EXPECT_EQ(HashTextKey(c.text), c.expected) << c.text;
  EXPECT_EQ(HashTextKey(nullptr), 0);
}

TEST(HashTextKey, WrapsIn32Bits) {
  // Long texts push c x m past 32 bits of h's history: the result is the XOR
  // of the products taken modulo 2^32, as a signed value.
  std::string text(3000, 'Z');
  uint32_t h = 0;
  for (uint32_t i = 0; i < 3000; ++i) h ^= 90u * (7902u + i);
  EXPECT_EQ(HashTextKey(text.c_str()), static_cast<int32_t>(h));
}

TEST(UnescapeText, TurnsEscapesIntoTheirCharacters) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"one\\ntwo", "one\ntwo"},
      {"say `hi`", "say \"hi\""},
      {"a\\\\b", "a\\b"},   // a backslash before a backslash keeps the second
      {"a\\qb", "aqb"},     // before any other character it goes
      {"end\\", "end\\"},   // a trailing backslash stays
      {"\\`", "`"},         // an escaped backquote is copied as it is
      {"", ""},
  };
  for (const Case& c : cases) {
    char buffer[64];
    UnescapeText(buffer, c.stored);
    EXPECT_STREQ(buffer, c.shown) << c.stored;
    std::string inPlace = c.stored;
    UnescapeText(inPlace.data(), inPlace.data());
    EXPECT_STREQ(inPlace.c_str(), c.shown) << c.stored;
  }
}

std::string Hex(const char* text) {
  std::string out;
  char part[4];
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    std::snprintf(part, sizeof(part), "%02X ", *p);
    out += part;
  }
  return out;
}

TEST(ClassicTextToUtf8, ConvertsWindows1252AndLatin1) {
  struct Case {
    const char* classic;
    const char* utf8;
  };
  const Case cases[] = {
      {"\xE9", "\xC3\xA9"},
      {"\x80", "\xE2\x82\xAC"},
      {"\xFF", "\xE2\x84\xA0"},  // the service mark
      {"\x99", "\xE2\x84\xA2"},
      {"\x92", "\xE2\x80\x99"},
      {"a\x81" "b\x8D\x8F\x90\x9D" "c", "abc"},  // the five empty codes
      {"\xA0\xFE", "\xC2\xA0\xC3\xBE"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    qon::String out;
    ClassicTextToUtf8(c.classic, out);
    EXPECT_EQ(Hex(out.CStr()), Hex(c.utf8)) << Hex(c.classic);
  }
  qon::String out("left over");
  ClassicTextToUtf8(nullptr, out);
  EXPECT_STREQ(out.CStr(), "");
}

TEST(ClassicTextToUtf8, DropsCharactersBeyondTwiceTheInput) {
  // Ten euro signs and a letter: 22 bytes are reserved, seven signs fill 21,
  // the other three are dropped and the letter still fits.
  qon::String out;
  ClassicTextToUtf8((std::string(10, '\x80') + "z").c_str(), out);
  std::string expected;
  for (int i = 0; i < 7; ++i) expected += "\xE2\x82\xAC";
  EXPECT_EQ(Hex(out.CStr()), Hex((expected + "z").c_str()));
}

TEST(Utf8ToLatin1, MapsCodePointsToSingleBytes) {
  struct Case {
    const char* utf8;
    const char* latin1;
  };
  const Case cases[] = {
      {"\xE2\x84\xA2", "\x99"},       // U+2122 -> 153
      {"\xE2\x80\x99", "'"},          // U+2019 -> apostrophe
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"\xE2\x82\xAC", " "},          // other code points above 255
      {"a\xA9" "b", "a\xA9" "b"},     // a stray continuation byte is itself
      {"ok\xE2\x84", "ok\xE2\x84"},   // so is a sequence cut short
      {"ok\xC3", "ok\xC3"},
      {"\xE0\x80\x8A", " "},        // an overlong line feed is no line feed
      {"", ""},
  };
  for (const Case& c : cases) {
    qon::String out;
    Utf8ToLatin1(c.utf8, out);
    EXPECT_EQ(Hex(out.CStr()), Hex(c.latin1)) << Hex(c.utf8);
  }
}

TEST(CapitalizeFirstLetter, UpperCasesOnlyALowerCaseAsciiFirstLetter) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {{"open door", "Open door"}, {"Open", "Open"}, {"\xE9t\xE9", "\xE9t\xE9"}, {"", ""}};
  for (const Case& c : cases) {
    qon::String text(c.text);
    CapitalizeFirstLetter(text);
    EXPECT_STREQ(text.CStr(), c.expected);
  }
}

TEST(LanguageFromLocaleCode, MapsTheFourOtherLanguagesAndDefaultsToEnglish) {
  struct Case {
    const char* code;
    int32_t language;
  };
  const Case cases[] = {{"de", 3}, {"es", 4}, {"fr", 1}, {"it", 2}, {"en", 0}, {"C", 0}, {"", 0}, {"sp", 0}};
  for (const Case& c : cases) EXPECT_EQ(LanguageFromLocaleCode(c.code), c.language) << c.code;
}

TEST(GetDefaultLanguage, ReadsTheLocaleVariables) {
  // A Swiss-German environment gives German.
  const char* saved[3] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
  const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "de_CH.UTF-8", 1);
  EXPECT_EQ(GetDefaultLanguage(), 3);
  setenv("LC_MESSAGES", "fr_FR", 1);
  EXPECT_EQ(GetDefaultLanguage(), 1);
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (int i = 0; i < 3; ++i) {
    if (saved[i] != nullptr) {
      setenv(names[i], keep[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
