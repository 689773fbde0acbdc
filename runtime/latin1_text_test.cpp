#include "runtime/latin1_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/string.h"

namespace {

std::string Hex(const std::string& bytes) {
  std::string text;
  char part[4];
  for (unsigned char c : bytes) {
    std::snprintf(part, sizeof(part), "%02X ", c);
    text += part;
  }
  return text;
}

// The text a character at a time, as the fonts read it.
std::string ByCharacter(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) out += static_cast<char>(qon::NextLatin1Character(text.data(), text.size(), i));
  return out;
}

std::string Whole(const std::string& text) {
  qon::String out;
  qon::Utf8ToLatin1(text.c_str(), out);
  return out.CStr();
}

// Both readers give the same bytes: well-formed sequences their Latin-1 code,
// overlong and other ill-formed sequences a space, lone bytes themselves.
TEST(Latin1Text, OneDecoderForWholeTextsAndSingleCharacters) {
  const struct {
    const char* what;
    std::string utf8;
    std::string latin1;
  } cases[] = {
      {"e acute", "\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
      {"trade mark", "\xE2\x84\xA2", "\x99"},
      {"right single quote", "\xE2\x80\x99", "'"},
      {"U+0080", "\xC2\x80", "\x80"},
      {"euro: past Latin-1", "\xE2\x82\xAC", " "},
      {"four bytes: past Latin-1", "\xF0\x9F\x98\x80" "a", " a"},
      {"two-byte overlong line feed", "\xC0\x8A", " "},
      {"two-byte overlong 0x7F", "\xC1\xBF", " "},
      {"three-byte overlong line feed", "\xE0\x80\x8A", " "},
      {"three-byte overlong e acute", "\xE0\x83\xA9", " "},
      {"four-byte overlong line feed", "\xF0\x80\x80\x8A", " "},
      {"four-byte overlong euro", "\xF0\x82\x82\xAC", " "},
      {"four-byte overlong right single quote: no apostrophe", "\xF0\x82\x80\x99", " "},
      {"a surrogate", "\xED\xA0\x80", " "},
      {"past U+10FFFF", "\xF4\x90\x80\x80", " "},
      {"lead F5", "\xF5\x80\x80\x80", " "},
      {"a lone 0x80 does not end the text", "a\x80" "b", "a\x80" "b"},
      {"a lone continuation byte is itself", "a\xA9" "b", "a\xA9" "b"},
      {"the letter after a bad continuation byte is read", "\xC3" "A", "\xC3" "A"},
      {"three-byte lead, second byte bad", "\xE2" "A\x84", "\xE2" "A\x84"},
      {"three-byte lead, third byte bad", "\xE2\x84" "A", "\xE2\x84" "A"},
      {"cut short by the end", "ok\xE2\x84", "ok\xE2\x84"},
      {"a lead at the end", "ok\xC3", "ok\xC3"},
      {"F8-FF start nothing", "\xF8\x88\x80\x80\x80\xFF", "\xF8\x88\x80\x80\x80\xFF"},
      {"Latin-1 text", "Caf\xE9 \x99", "Caf\xE9 \x99"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ByCharacter(c.utf8)), Hex(c.latin1)) << c.what;
    EXPECT_EQ(Hex(Whole(c.utf8)), Hex(c.latin1)) << c.what;
  }
  qon::String out("stale");
  qon::Utf8ToLatin1(nullptr, out);
  EXPECT_STREQ(out.CStr(), "");
}

// Every byte from 0x80 up with every pair of bytes after it: no sequence reads
// as a control code or any other ASCII character but the space and the
// apostrophe of U+2019.
TEST(Latin1Text, NoSequenceSpellsAByteBelow0x80) {
  char text[4] = {};
  std::string first;  // the first text read wrongly
  for (int lead = 0x80; lead <= 0xFF && first.empty(); ++lead) {
    for (int second = 0; second <= 0xFF; ++second) {
      for (int third = 0; third <= 0xFF; ++third) {
        text[0] = static_cast<char>(lead), text[1] = static_cast<char>(second), text[2] = static_cast<char>(third);
        for (size_t length = 2; length <= 3; ++length) {
          size_t index = 0;
          const uint8_t c = qon::NextLatin1Character(text, length, index);
          const bool ascii = c < 0x80 && !(index > 1 && (c == ' ' || c == '\''));
          if (index > length || ascii) first = Hex(std::string(text, length));
        }
      }
    }
  }
  EXPECT_EQ(first, "");
}

}  // namespace
