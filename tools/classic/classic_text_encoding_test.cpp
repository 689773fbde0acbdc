#include "tools/classic/classic_text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace classic_builder {
namespace {

TEST(ClassicTextEncoding, LettersTakeTheirClassicCodesAndOtherBytesStay) {
  const struct {
    const char* text;
    const char* encoded;
  } cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"caf\xC3\xA9", "caf\x82"},                       // e acute, as code page 437 has it
      {"Schlie\xC3\x9F" "e", "Schlie\xE1" "e"},         // sharp s: the engine's own "Schliesse"
      {"Parler \xC3\xA0", "Parler \x85"},               // a grave: the engine's own "Parler a"
      {"\xC3\x88 chiusa", "\xD4 chiusa"},               // capital e grave: code page 850 only
      {"\xC2\xBF\xC2\xA1\xC3\xB1", "\xA8\xAD\xA4"},     // inverted question and exclamation marks, n tilde
      {"\xFF\x03" "a\x82", "\xFF\x03" "a\x82"},         // bytes that start no UTF-8 letter
      {"\xC3", "\xC3"},                                 // a lead byte cut short
      {"\xE0\x80\xAF", "\xE0\x80\xAF"},                 // an overlong form is no letter
  };
  for (const auto& c : cases) {
    std::string out, error;
    ASSERT_TRUE(ToClassicEncoding(c.text, &out, &error)) << c.text << ": " << error;
    EXPECT_EQ(out, c.encoded) << c.text;
  }
}

TEST(ClassicTextEncoding, RefusesALetterTheEncodingLacks) {
  for (const char* text : {"c\xC5\x93ur", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {  // oe, euro sign, an emoji
    std::string out = "kept", error;
    EXPECT_FALSE(ToClassicEncoding(text, &out, &error)) << text;
    EXPECT_NE(error.find("have no"), std::string::npos) << error;
    EXPECT_EQ(out, "kept");
  }
}

}  // namespace
}  // namespace classic_builder
