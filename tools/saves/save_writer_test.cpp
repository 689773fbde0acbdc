/*
 * Parses descriptions, builds files from them and reads settings and game slots back with the
 * program's own reader, so the writer is held to what the program accepts. The two sample texts
 * name no version; the tests append one for each of 4 to 7 and then expect the values that survive
 * that version. Zindle slots are checked by byte offset, and bad descriptions by their messages.
 */
#include "tools/saves/save_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/saves/save_file_reader.h"

namespace save_builder {
namespace {

// The text has to end with a line break, because the test appends its "version" line directly.
const char kSettingsText[] = R"(record settings
# every field away from its default
current_slot 4
best_percent 0.5
music_volume 10
effects_volume 20
voice_volume 30
text_language 2
commentary 1
remastered_art 0
highlight 0
voice_language 1
subtitles 1
verb_bar_remastered 1
verb_bar_classic 0
music_mode 1
effects_mode 2
profile_bit 127
milestones 0x0F
reserved 9
)";

TEST(SaveBuilder, SettingsOfEveryVersionReadBackAsTheProgramMigratesThem) {
  for (int32_t version = 4; version <= 7; ++version) {
    auto d = std::make_unique<SaveDescription>();
    std::string error;
    ASSERT_TRUE(ParseDescription(std::string(kSettingsText) + "version " + std::to_string(version) + "\n", d.get(),
                                 &error))
        << error;
    Bytes file;
    ASSERT_TRUE(BuildFile(*d, &file, &error)) << error;
    const size_t sizes[] = {940, 40, 72, 72};
    EXPECT_EQ(file.size(), sizes[version - 4]);
    saves::SaveSettingsBlock block;
    ASSERT_NE(saves::ReadSettingsBytes(file.data(), file.size(), 0, &block), saves::ReadOutcome::kRefused) << version;
    EXPECT_EQ(block.currentSlot, 4) << version;
    EXPECT_EQ(block.bestPercent, 0.5f) << version;
    EXPECT_EQ(block.voiceVolume, 30.0f) << version;
    EXPECT_EQ(block.voiceLanguage, 1) << version;
    EXPECT_EQ(block.verbBarRemastered, 1) << version;
    EXPECT_EQ(block.verbBarClassic, 0) << version;
    // Version 4 files do carry the text language, yet the reader is expected to answer 0 below
    // version 6. The 0 there comes from the reader, not from a missing field.
    EXPECT_EQ(block.textLanguage, version >= 6 ? 2 : 0) << version;
    EXPECT_EQ(block.musicMode, version >= 6 ? 1 : 0) << version;
    EXPECT_EQ(block.effectsMode, version == 7 ? 2 : 0) << version;
    // Bit 127 is bit 7 of byte 15, hence 0x80.
    EXPECT_EQ(block.profileBits[15], version >= 6 ? 0x80 : 0) << version;
    EXPECT_EQ(block.milestones, version >= 6 ? 0x0Fu : 0u) << version;
  }
}

// The indices sit at edges: 81919 is the last engine byte accepted, 1167 and 783 are the top bits
// of bytes 145 and 97, and Zindle bytes 4095 and 8191 are the last that versions 4 and 5, and
// version 6, can keep.
const char kSlotText[] = R"(record game_slot
valid 1
room 29
repeat_count 3
play_seconds 61.5
actor_bits 0x80000001
remembered 4 442
save_time 1700000000
percent 0.25
room_bit 29
inventory_bit 1167
bit_variable_bit 783
engine_byte 0 0xAB
engine_byte 81919 0xCD
zindle_byte 0 1
zindle_byte 4095 2
zindle_byte 8191 3
)";

TEST(SaveBuilder, GameSlotsOfEveryVersionReadBackWithTheirZindlePart) {
  for (int32_t version = 4; version <= 7; ++version) {
    auto d = std::make_unique<SaveDescription>();
    std::string error;
    ASSERT_TRUE(ParseDescription(std::string(kSlotText) + "version " + std::to_string(version), d.get(), &error))
        << error;
    Bytes file;
    ASSERT_TRUE(BuildFile(*d, &file, &error)) << error;
    auto buffers = std::make_unique<saves::SlotReadBuffers>();
    auto record = std::make_unique<saves::GameSlotRecord>();
    auto zindle = std::make_unique<saves::ZindleSlotRecord>();
    saves::ResetZindleSlot(zindle.get());
    const saves::GameSlotReadResult result =
        saves::ReadGameSlotBytes(file.data(), file.size(), buffers.get(), record.get(), zindle.get());
    ASSERT_NE(result.outcome, saves::ReadOutcome::kRefused) << version << " " << (result.reason ? result.reason : "");
    // Comparing the encoded bytes checks all the encoded fields at once and is not disturbed by
    // padding inside the structs.
    Bytes expected(saves::kGameSlotSize), got(saves::kGameSlotSize);
    saves::EncodeGameSlot(d->slot, expected.data());
    saves::EncodeGameSlot(*record, got.data());
    EXPECT_EQ(expected, got) << version;
    EXPECT_EQ(result.zindleFilled, version < 7) << version;
    if (version < 7) {
      EXPECT_EQ(zindle->image[0], 1);
      EXPECT_EQ(zindle->image[4095], 2);
      EXPECT_EQ(zindle->image[8191], version == 6 ? 3 : 0);
      // The file was built from the game slot and the image alone, so this time can come only from
      // the slot's own save time.
      EXPECT_EQ(zindle->saveTime, 1700000000);
    }
  }
}

TEST(SaveBuilder, ZindleSlotsWriteTheirTimeAndImage) {
  auto d = std::make_unique<SaveDescription>();
  std::string error;
  ASSERT_TRUE(ParseDescription("record zindle_slot\nsave_time 5\nzindle_byte 0 7\n", d.get(), &error)) << error;
  Bytes file;
  ASSERT_TRUE(BuildFile(*d, &file, &error));
  ASSERT_EQ(file.size(), saves::kZindleSlotSize);
  // The time 5 fits in its lowest byte, at offset 8; the image starts at offset 21.
  EXPECT_EQ(file[8], 5);
  EXPECT_EQ(file[21], 7);
}

TEST(SaveBuilder, RefusesBadDescriptionsNamingTheLine) {
  // Engine byte 81920 and remembered entry 5 are each one past the highest index the slot text
  // above uses, which pins both limits from either side.
  const struct { const char* text; const char* message; } cases[] = {
      {"valid 1\n", "line 1"},
      {"record disk\n", "unknown record"},
      {"record settings\nmusic_volume loud\n", "line 2: bad value"},
      {"record settings\ncolour 3\n", "unknown field"},
      {"record game_slot\nroom_bit 168\n", "out of range"},
      {"record game_slot\nengine_byte 81920 1\n", "out of range"},
      {"record game_slot\nremembered 5 1\n", "out of range"},
      {"# nothing\n", "no \"record\""},
  };
  for (const auto& c : cases) {
    auto d = std::make_unique<SaveDescription>();
    std::string error;
    EXPECT_FALSE(ParseDescription(c.text, d.get(), &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
  }
  auto d = std::make_unique<SaveDescription>();
  std::string error;
  // An unknown version is a valid number to the parser, so the refusal has to come from BuildFile.
  ASSERT_TRUE(ParseDescription("record settings\nversion 3\n", d.get(), &error));
  Bytes file;
  EXPECT_FALSE(BuildFile(*d, &file, &error));
}

}  // namespace
}  // namespace save_builder
