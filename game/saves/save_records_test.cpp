/*
 * Checks the encoders against byte positions written as plain numbers, so a wrong offset constant
 * shows up even when encoder and decoder agree on it. The settings and game-slot tests also
 * encode, decode and encode again, then compare the two byte results. Further tests cover slot
 * names, the engine's slot numbering and the clock. Each test builds its own records, so their
 * order does not matter.
 */
#include "game/saves/save_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/saves/user_files.h"

namespace saves {
namespace {

// The default "global.gsv", written out by hand from the record's table.
const uint8_t kDefaultSettingsFile[kSettingsBlockSize] = {
    0x07, 0x00, 0x00, 0x00,  // version 7
    0x00, 0x00, 0x00, 0x00,  // current slot 0
    0x00, 0x00, 0x00, 0x00,  // best percent 0.0
    0x00, 0x00, 0xC8, 0x42,  // music volume 100.0
    0x00, 0x00, 0xC8, 0x42,  // effects volume 100.0
    0x00, 0x00, 0xC8, 0x42,  // voice volume 100.0
    0x00, 0x00, 0x00, 0x00,  // text language 0
    0x00, 0x01, 0x01, 0x00,  // commentary 0, remastered art 1, highlight 1, padding
    0x00, 0x00, 0x00, 0x00,  // voice language 0
    0x00, 0x00, 0x01, 0x00,  // subtitles 0, verb bar remastered 0, verb bar classic 1, padding
    0x00, 0x00, 0x00, 0x00,  // music mode 0
    0x00, 0x00, 0x00, 0x00,  // effects mode 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // profile bits
    0x00, 0x00, 0x00, 0x00,  // milestones
    0x00, 0x00, 0x00, 0x00,  // reserved byte, padding
};

TEST(SaveRecords, DefaultSettingsBlockEqualsTheHandWrittenFile) {
  SaveSettingsBlock block;
  ResetSettings(&block, 0);
  // Left uninitialised, so the comparison also depends on the encoder zeroing the padding bytes.
  uint8_t bytes[kSettingsBlockSize];
  EncodeSettings(block, bytes);
  EXPECT_EQ(0, std::memcmp(bytes, kDefaultSettingsFile, sizeof(bytes)));
}

TEST(SaveRecords, DefaultVoiceLanguageFollowsAGermanTextLanguageOnly) {
  const struct { int32_t text, voice; } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 3}, {4, 0}};
  for (const auto& c : cases) {
    SaveSettingsBlock block;
    // 9 is neither of the two possible results, 0 and 3, so a reset that skipped the field would
    // fail.
    block.voiceLanguage = 9;
    ResetSettingsOptions(&block, c.text);
    EXPECT_EQ(block.textLanguage, c.text);
    EXPECT_EQ(block.voiceLanguage, c.voice) << c.text;
  }
}

TEST(SaveRecords, SettingsFieldsLieAtTheirOffsetsAndRoundTrip) {
  SaveSettingsBlock block;
  block.currentSlot = 9;
  block.bestPercent = 0.5f;
  block.textLanguage = -1;
  block.voiceLanguage = 4;
  block.subtitles = 1;
  block.musicMode = 2;
  block.effectsMode = 1;
  // The last profile byte, at 48 + 15 = 63, borders the milestones at 64; an overlap would disturb
  // one of the two checks.
  block.profileBits[15] = 0x80;
  block.milestones = 0x0F;
  block.reserved = 0xAB;
  uint8_t bytes[kSettingsBlockSize];
  EncodeSettings(block, bytes);
  EXPECT_EQ(bytes[4], 9);
  // Best percent starts at 8 and is little-endian, so its highest byte comes last, at 11.
  EXPECT_EQ(bytes[11], 0x3F);  // 0.5f = 0x3F000000
  // -1 is four FF bytes; the first and last of them, at 24 and 27, are checked.
  EXPECT_EQ(bytes[24], 0xFF);
  EXPECT_EQ(bytes[27], 0xFF);
  EXPECT_EQ(bytes[32], 4);
  EXPECT_EQ(bytes[36], 1);
  EXPECT_EQ(bytes[40], 2);
  EXPECT_EQ(bytes[44], 1);
  EXPECT_EQ(bytes[63], 0x80);
  EXPECT_EQ(bytes[64], 0x0F);
  EXPECT_EQ(bytes[68], 0xAB);
  SaveSettingsBlock back;
  DecodeSettings(bytes, &back);
  uint8_t again[kSettingsBlockSize];
  EncodeSettings(back, again);
  // A field lost in decoding would fall back to its default in the new block and change the second
  // encoding, provided it held another value before.
  EXPECT_EQ(0, std::memcmp(bytes, again, sizeof(bytes)));
}

TEST(SaveRecords, GameSlotFieldsLieAtTheirFileOffsets) {
  // The record holds an engine image of 80 KB, so it lives on the heap rather than the stack.
  auto record = std::make_unique<GameSlotRecord>();
  ResetGameSlot(record.get());
  record->info.valid = 1;
  record->info.room = 29;
  record->info.repeatCount = 0x1234;
  record->info.actorBits = 0x80000001u;
  record->info.remembered[4] = 442;
  record->info.saveTime = -2;  // signed 64-bit
  record->info.lastRoomBit = 77;
  record->info.roomBits[20] = 0x10;
  record->info.inventoryBits[145] = 0x20;
  record->info.bitVarBits[97] = 0x40;
  record->engineImage[0] = 0xA1;
  record->engineImage[kEngineImageSize - 1] = 0xA2;
  std::vector<uint8_t> bytes(kGameSlotSize);
  EncodeGameSlot(*record, bytes.data());
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[11], 29);
  // The info starts at 8 and the repeat count lies 8 into it, hence 16. The two bytes of 0x1234
  // differ, so a swapped order would show.
  EXPECT_EQ(bytes[16], 0x34);
  EXPECT_EQ(bytes[17], 0x12);
  // The top byte of the actor bits: 8 + 40 + 3.
  EXPECT_EQ(bytes[51], 0x80);
  // Remembered entry 4 lies 16 bytes into its array; 442 is 0x1BA, so the low byte is 0xBA.
  EXPECT_EQ(bytes[8 + 44 + 16], 442 & 0xFF);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[72 + i], i == 0 ? 0xFE : 0xFF);
  EXPECT_EQ(bytes[84], 77);
  // This check and the next two look at the last byte of each bit array, for example 77 + 20 = 97
  // for the rooms, so a wrong array length or start shows.
  EXPECT_EQ(bytes[8 + 97], 0x10);
  EXPECT_EQ(bytes[8 + 243], 0x20);
  EXPECT_EQ(bytes[8 + 341], 0x40);
  EXPECT_EQ(bytes[352], 0xA1);
  EXPECT_EQ(bytes[kGameSlotSize - 1], 0xA2);
  auto back = std::make_unique<GameSlotRecord>();
  DecodeGameSlot(bytes.data(), back.get());
  std::vector<uint8_t> again(kGameSlotSize);
  EncodeGameSlot(*back, again.data());
  EXPECT_EQ(bytes, again);
  EXPECT_EQ(back->info.saveTime, -2);
}

TEST(SaveRecords, ZindleSlotHoldsTimeAndImageAtTheirOffsets) {
  auto record = std::make_unique<ZindleSlotRecord>();
  ResetZindleSlot(record.get());
  EXPECT_FALSE(record->InUse());
  // Eight different bytes make the order visible: the lowest, 08, comes first at 8 and the
  // highest, 01, at 15.
  record->saveTime = 0x0102030405060708LL;
  record->image[0] = 1;
  record->image[kZindleImageSize - 1] = 2;
  std::vector<uint8_t> bytes(kZindleSlotSize);
  EncodeZindleSlot(*record, bytes.data());
  EXPECT_EQ(bytes[8], 0x08);
  EXPECT_EQ(bytes[15], 0x01);
  EXPECT_EQ(bytes[21], 1);
  EXPECT_EQ(bytes[8212], 2);
  // The OR is 0 only if all six bytes are 0; they sample the areas before, between and after the
  // time and the image.
  EXPECT_EQ(bytes[8213] | bytes[8214] | bytes[8215] | bytes[0] | bytes[16] | bytes[20], 0);
  EXPECT_TRUE(record->InUse());
}

TEST(SaveRecords, NamesEverySlotAndRefusesABufferTooSmall) {
  const struct { int32_t slot; const char* name; } cases[] = {
      {0, "savegame.000"}, {3, "savegame.003"}, {7, "savegame.007"}, {10, "savegame.010"},
      {kZindleSlotBase + 2, "savegame.102"}, {110, "savegame.110"}, {kSettingsSlot, "global.gsv"}};
  for (const auto& c : cases) {
    char name[256];
    ASSERT_TRUE(SlotFileName(c.slot, name, sizeof(name)));
    EXPECT_STREQ(name, c.name);
  }
  char exact[13];
  EXPECT_TRUE(SlotFileName(7, exact, sizeof(exact)));  // 12 characters and the terminator
  char tight[12];
  EXPECT_FALSE(SlotFileName(7, tight, sizeof(tight)));
  // A refused name leaves an empty string, not a shortened one.
  EXPECT_STREQ(tight, "");
  // "global.gsv" has 10 characters and needs 11 with its terminator.
  char settings[10];
  EXPECT_FALSE(SlotFileName(kSettingsSlot, settings, sizeof(settings)));
}

TEST(SaveRecords, GameSlotThreeIsTheEnginesSlotFour) {
  EXPECT_STREQ(FormatSaveSlotName(EngineSlotOfGameSlot(3)), "SAVE:Slot4");
  // These are the two ends of the range: engine slot 1 is game slot 0, and 11 is game slot 10.
  EXPECT_EQ(GameSlotOfEngineSlot(1), 0);
  EXPECT_EQ(GameSlotOfEngineSlot(11), 10);
}

TEST(SaveRecords, SaveTimeIsTheSixtyFourBitClock) {
  // The clock moves on, so only a lower bound can be tested; a machine whose clock is set earlier
  // than this fails.
  EXPECT_GT(CurrentSaveTime(), int64_t{1700000000});
}

}  // namespace
}  // namespace saves
