/*
 * Compares the sound language's output byte by byte with hand-worked records, then checks that
 * mistakes are refused with the channel named. The expected offsets count from the record's start,
 * so the tests subtract 4 to index the data.
 */
#include "tools/zindle/zindle_sound_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zindle_builder::BuildSoundData;

TEST(ZindleSoundText, CommandsAndNotesBecomeTheirBytes) {
  std::vector<uint8_t> data;
  std::string error;
  ASSERT_TRUE(BuildSoundData(20, true, {"envelope 3; vibrato 2; set tempo 3; top: notes 10 c3 e3 rest; loop user1 top; end", "",
                                        "target 3; notes 12 on=3 c#1; call sub; clear; sub: return"},
                             &data, &error))
      << error;
  EXPECT_EQ(data[0], 20);
  EXPECT_EQ(data[1], 1) << "resumable: a priority word of 256 or more";
  EXPECT_EQ(data[10], 22);  // channel 0 at record offset 22
  EXPECT_EQ(data[12], 0);   // channel 1: no data
  const std::vector<uint8_t> channel0(data.begin() + 18, data.begin() + 18 + 20);
  EXPECT_EQ(channel0, (std::vector<uint8_t>{0xF8, 6, 0xF9, 8, 0xFF, 14, 3, 0, 0x0A, 36, 40, 0x80 | 127, 0xFE, 38,
                                            0xF8, 0xFF, 0xFF, 0, 0, 0}));  // the loop jumps back 8, from after its bytes to "top"
  const int channel2 = data[14] | (data[15] << 8);
  // Channel 0 fills 20 bytes and the empty channel 1 adds none, so channel 2 starts at 42. In it
  // "sub" lies 9 bytes in, after 3 + 2 + 3 + 1 bytes, and the call stores 51.
  EXPECT_EQ(channel2, 22 + 20);
  const std::vector<uint8_t> c2(data.begin() + (channel2 - 4), data.end());
  // target 3 (150), the note group on record 3, a call to "sub" (absolute), clear, return.
  EXPECT_EQ(c2, (std::vector<uint8_t>{0xFD, 150, 0, 0x6C, 0x80 | 13, 0xFC, static_cast<uint8_t>(channel2 + 9), 0, 0xFA, 0xFB}));
}

TEST(ZindleSoundText, MistakesAreNamed) {
  // The loop case defines its label, so only the unknown field can fail it; "call nowhere" fails
  // later, when jumps are filled in.
  const char* bad[] = {"notes 10 h3", "envelope 15", "loop nothing top; top:", "call nowhere", "notes 40 c3", "notes 10 on=4 c3",
                       "notes 10", "jump 3"};
  for (const char* text : bad) {
    std::vector<uint8_t> data;
    std::string error;
    EXPECT_FALSE(BuildSoundData(10, false, {text}, &data, &error)) << text;
    EXPECT_EQ(error.rfind("channel 0: ", 0), 0u) << text << ": " << error;
  }
}

}  // namespace
