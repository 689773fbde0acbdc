/*
 * Checks that a saved game survives the trip from text to bytes and back: a description is written
 * to an image, the image is dumped, and the dump must write the same bytes again. Fixed byte
 * positions are checked on the way, so the writer and the dumper cannot share a wrong layout for
 * those fields unnoticed. Other cases cover short version 0 records, damaged images and
 * descriptions that must be refused.
 */
#include "tools/zindle/zindle_save_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zindle_save::DumpSave;
using zindle_save::WriteSaveFromText;

const char* kGame = R"(# a hand-made game
var 0 1
var 4 2
flags 150 0x21
actor 1 facing=2 room=2 costume=1 x=40 y=60 colour=15
verb 0 key=113 row=19 end-row=20 column=2 end-column=6 id=7 kind=1
verb 21 key=0 row=18 end-row=19 column=0 end-column=40 id=255 kind=4
slot 3 offset=12 status=2 kind=2 number=5
current 3
string 3 "Bob"
inventory 2 150 0a0b0c
use room 2 128
use script 5 1
)";

TEST(ZindleSaveText, ADescriptionWritesAnImageWhoseDumpWritesItAgain) {
  std::vector<uint8_t> image, again;
  std::string error, dump;
  ASSERT_TRUE(WriteSaveFromText(kGame, &image, &error)) << error;
  EXPECT_EQ(image[3], 1);
  // Variables take two bytes each from byte 800, so variable 4 starts at 800 + 4 x 2 = 808.
  EXPECT_EQ(image[800 + 8], 2);       // variable 4
  EXPECT_EQ(image[20 + 150], 0x21);   // object 150's flags
  EXPECT_EQ(image[2487], 4);          // the string block comes first
  ASSERT_TRUE(DumpSave(image, &dump, &error)) << error;
  EXPECT_NE(dump.find("string 3 \"Bob\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("inventory 2 150 0a0b0c"), std::string::npos) << dump;
  EXPECT_NE(dump.find("use room 2 128"), std::string::npos) << dump;
  ASSERT_TRUE(WriteSaveFromText(dump, &again, &error)) << error;
  // Images are compared, not texts: the dump need not repeat kGame's comment line or its wording.
  EXPECT_EQ(again, image);
  // Through a slot file and back.
  EXPECT_EQ(zindle_save::UnscrambleSlot(zindle_save::ScrambleForSlot(image)), image);
}

TEST(ZindleSaveText, AVersion0GameHasShortActorRecords) {
  std::vector<uint8_t> image;
  std::string error, dump;
  ASSERT_TRUE(WriteSaveFromText("version 0\nactor 28 facing=3 old=7,9 colour=4 sound=2\n", &image, &error)) << error;
  EXPECT_EQ(image.size(), 2081u + 1);
  // Records are 11 bytes in this version, so actor 28 starts at 1310 + 308 = 1618.
  const size_t actor28 = 1310 + 28 * 11;
  EXPECT_EQ(image[actor28], 3);
  EXPECT_EQ(image[actor28 + 7], 7);
  EXPECT_EQ(image[actor28 + 8], 9);
  EXPECT_EQ(image[actor28 + 9], 4);
  ASSERT_TRUE(DumpSave(image, &dump, &error)) << error;
  EXPECT_NE(dump.find("actor 28 facing=3 slot=255 room=0 costume=0 x=0 y=0 elevation=0 colour=4 sound=2 old=7,9"),
            std::string::npos) << dump;
}

TEST(ZindleSaveText, DamagedGamesAreWrittenAndTheDumpSaysWhyTheyAreRefused) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"poke 2 1\n", "byte 2"},
      {"version 3\n", "format version 3"},
      {"length 100\n", "under the fixed part"},
      {"string 3 \"x\"\npoke 2491 1\n", "damaged"},
      {"actor 4 slot=9\n", "actor 4"},
      {"use room 70 1\n", "no entry"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image;
    std::string error, dump;
    // Writing has to succeed, because the damage belongs in the image and the refusal is the
    // dumper's to make.
    ASSERT_TRUE(WriteSaveFromText(c.text, &image, &error)) << c.text << error;
    EXPECT_FALSE(DumpSave(image, &dump, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
}

TEST(ZindleSaveText, BadDescriptionsNameTheirLine) {
  const char* bad[] = {"var 255 1", "verb 28 id=1", "actor 1 nose=3", "use lamp 1 1", "flags 1 256", "poke 9000 1"};
  for (const char* text : bad) {
    std::vector<uint8_t> image;
    std::string error;
    EXPECT_FALSE(WriteSaveFromText(std::string("# first\n") + text + "\n", &image, &error)) << text;
    // The poke case only has to fail; its message is not held to the line prefix.
    if (std::string(text).rfind("poke", 0) != 0) {
      EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
  }
}

}  // namespace
