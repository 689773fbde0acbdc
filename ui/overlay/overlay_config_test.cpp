#include "ui/overlay/overlay_config.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/io/memory_stream.h"

namespace {

UI::VerbSpriteNames Read(std::string text) {
  qon::MemoryStream stream(text.data(), static_cast<uint32_t>(text.size()), false);
  return UI::ReadVerbSpriteNames(&stream);
}

TEST(OverlayConfig, EachWheelVerbGetsItsBaseNameWhateverTheKeysLetterCase) {
  const UI::VerbSpriteNames names = Read(
      "Verb_2,open\nverb_3,close\nVERB_4,give\n  Verb_5,\"push\"\nVerb_6,pull\nVerb_7,use\nVerb_8,look\n"
      "Verb_9,pickup\nVerb_10,talk\nVerb_11,walk\n");
  const char* const expected[9] = {"open", "close", "give", "push", "pull", "use", "look", "pickup", "talk"};
  for (int slot = 0; slot < 9; ++slot) EXPECT_STREQ(names.names[slot].CStr(), expected[slot]) << slot;
}

// Lines go through a buffer of 15 characters: the 16th is lost and the rest
// reads as a line of its own.
TEST(OverlayConfig, ALineLongerThanFifteenCharactersKeepsItsFirstFifteen) {
  const UI::VerbSpriteNames names = Read("Verb_4,abcdefghij\nVerb_2,open\n");
  EXPECT_STREQ(names.names[2].CStr(), "abcdefgh");
  EXPECT_STREQ(names.names[0].CStr(), "open");
}

TEST(OverlayConfig, MissingKeysAndAMissingFileLeaveEmptyNames) {
  const UI::VerbSpriteNames some = Read("Verb_2,open\nVerb_3,close");  // the last line has no break
  EXPECT_STREQ(some.names[0].CStr(), "open");
  EXPECT_TRUE(some.names[1].IsEmpty());
  const UI::VerbSpriteNames none = UI::ReadVerbSpriteNames(nullptr);
  for (const qon::String& name : none.names) EXPECT_TRUE(name.IsEmpty());
}

}  // namespace
