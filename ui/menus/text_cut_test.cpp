#include "ui/menus/text_cut.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row's text by a count of characters: whole when it fits, else the
// longest start that fits with "...", blanks before the dots dropped, never
// a UTF-8 character split.
TEST(TextCut, KeepsTheLongestWholeStartThatFitsWithTheDots) {
  const auto upTo = [](size_t most) {
    return [most](const std::string& text) { return UI::CharacterCount(text) <= most; };
  };
  const std::string e = "\xc3\xa9";  // e acute, two bytes
  const struct {
    std::string whole;
    size_t most;
    std::string cut;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUV", 22, "ABCDEFGHIJKLMNOPQRSTUV"},
      {"ABCDEFGHIJKLMNOPQRSTUVW", 22, "ABCDEFGHIJKLMNOPQRS..."},
      {"ABCD     FGHIJ", 8, "ABCD..."},
      {e + e + e + e + e + e, 5, e + e + "..."},
      {"ABCDEF", 2, "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(UI::CutWithDots(c.whole, upTo(c.most)), c.cut) << c.whole;
  // Measured by bytes (as a drawn width may count a lone lead byte), the cut
  // still ends on a whole letter.
  const auto bytes = [](size_t most) { return [most](const std::string& text) { return text.size() <= most; }; };
  EXPECT_EQ(UI::CutWithDots(e + e + e + e, bytes(6)), e + "...");
}

}  // namespace
