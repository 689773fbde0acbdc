/*
 * Checks the save readers against files built byte by byte in memory, without any storage.
 * Builders make a valid version-7 file, and the tests or the older-version builders rework it by
 * changing the version word, moving bytes, cutting or growing it. The slot tests share SlotFixture
 * for the buffers and records. FillHeaderV7 and ExpectHeader belong together: one writes the
 * bytes, the other names the fields they must come out as, so a changed value in one needs the
 * same change in the other.
 */
#include "game/saves/save_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "runtime/byte_order.h"

namespace saves {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes little-endian at a byte offset without a bounds check: the vector must already hold at +
// 4 bytes.
void Put32(Bytes& b, size_t at, uint32_t v) { qon::StoreLE32(b.data() + at, v); }
void PutF(Bytes& b, size_t at, float v) { qon::StoreLEFloat(b.data() + at, v); }

// A valid 72-byte file of the defaults with text language 0. Tests spoil single fields of it, so a
// refusal can be traced to that one change.
Bytes DefaultV7() {
  SaveSettingsBlock block;
  ResetSettings(&block, 0);
  Bytes b(kSettingsBlockSize);
  EncodeSettings(block, b.data());
  return b;
}

// --- Settings ---

TEST(SettingsReading, VersionFourOf940BytesMovesEveryField) {
  // Version 4 has its own layout: the slot sits at 8 instead of 4, the volumes at 16, 20 and 24
  // instead of 12, 16 and 20.
  Bytes v4(940, 0);
  Put32(v4, 0, 4);
  Put32(v4, 8, 6);            // current slot
  // Three different volumes, so a migration that swapped two of them would show.
  PutF(v4, 16, 10.0f);        // music
  PutF(v4, 20, 20.0f);        // effects
  PutF(v4, 24, 30.0f);        // voice
  Put32(v4, 28, 2);           // text language: not kept
  v4[32] = 1, v4[33] = 0, v4[34] = 0;  // commentary, remastered art, highlight
  Put32(v4, 36, 4);           // voice language
  v4[40] = 1, v4[41] = 1, v4[42] = 0;  // subtitles, verb bars
  // If a migration step read this filler, the modes, profile bits or milestones checked below
  // would come out nonzero.
  for (size_t i = 44; i < 936; ++i) v4[i] = 0x5A;  // never read
  // The last four bytes of the 940, which is why a version-4 file cut by a single byte is refused.
  PutF(v4, 936, 0.75f);       // best percent
  SaveSettingsBlock block;
  ASSERT_EQ(ReadSettingsBytes(v4.data(), v4.size(), 1, &block), ReadOutcome::kMigrated);
  EXPECT_EQ(block.version, 7);
  EXPECT_EQ(block.currentSlot, 6);
  EXPECT_EQ(block.bestPercent, 0.75f);
  EXPECT_EQ(block.musicVolume, 10.0f);
  EXPECT_EQ(block.effectsVolume, 20.0f);
  EXPECT_EQ(block.voiceVolume, 30.0f);
  // Neither the 2 in the file nor the default of 1 passed in: migration sets the text language to
  // 0.
  EXPECT_EQ(block.textLanguage, 0);
  EXPECT_EQ(block.commentary, 1);
  EXPECT_EQ(block.remasteredArt, 0);
  EXPECT_EQ(block.highlight, 0);
  EXPECT_EQ(block.voiceLanguage, 4);
  EXPECT_EQ(block.subtitles, 1);
  EXPECT_EQ(block.verbBarRemastered, 1);
  EXPECT_EQ(block.verbBarClassic, 0);
  // Version 4 stores no modes, so both start at 0.
  EXPECT_EQ(block.musicMode, 0);
  EXPECT_EQ(block.effectsMode, 0);
  for (uint8_t bit : block.profileBits) EXPECT_EQ(bit, 0);
  EXPECT_EQ(block.milestones, 0u);
  EXPECT_EQ(block.reserved, 0);
}

TEST(SettingsReading, VersionFiveKeepsItsFortyBytesAndDropsTheTextLanguage) {
  Bytes v5 = DefaultV7();
  // The first 40 bytes of versions 5 and 7 share their offsets, so changing the version word and
  // cutting the tail is enough.
  Put32(v5, 0, 5);
  Put32(v5, 4, 2);
  PutF(v5, 8, 0.25f);
  // A valid language that differs from the passed default of 2; the expected 0 shows that neither
  // of them is used.
  Put32(v5, 24, 4);
  v5[38] = 0;
  v5.resize(40);
  v5.push_back(0x77);  // anything behind offset 39 is not version 5's
  // Bytes 40 to 71 now hold 0x77, where later versions keep the modes, profile bits, milestones
  // and the reserved byte. A mode read from there would be out of range and the file refused.
  v5.resize(72, 0x77);
  SaveSettingsBlock block;
  ASSERT_EQ(ReadSettingsBytes(v5.data(), v5.size(), 2, &block), ReadOutcome::kMigrated);
  EXPECT_EQ(block.currentSlot, 2);
  EXPECT_EQ(block.bestPercent, 0.25f);
  EXPECT_EQ(block.textLanguage, 0);
  EXPECT_EQ(block.verbBarClassic, 0);
  EXPECT_EQ(block.musicMode, 0);
  EXPECT_EQ(block.effectsMode, 0);
  EXPECT_EQ(block.milestones, 0u);
  EXPECT_EQ(block.reserved, 0);
}

TEST(SettingsReading, VersionSixKeepsItsFieldsButTheEffectsMode) {
  Bytes v6 = DefaultV7();
  Put32(v6, 0, 6);
  // Kept, unlike in version 5: the text language survives migration from version 6 on.
  Put32(v6, 24, 3);
  Put32(v6, 40, 2);
  // A valid effects mode that must still come out as 0, while the music mode next to it is kept.
  Put32(v6, 44, 1);
  // The profile bits start at offset 48, so byte 50 is index 2.
  v6[50] = 0x0C;
  Put32(v6, 64, 5);
  v6[68] = 9;
  SaveSettingsBlock block;
  ASSERT_EQ(ReadSettingsBytes(v6.data(), v6.size(), 0, &block), ReadOutcome::kMigrated);
  EXPECT_EQ(block.textLanguage, 3);
  EXPECT_EQ(block.musicMode, 2);
  EXPECT_EQ(block.effectsMode, 0);
  EXPECT_EQ(block.profileBits[2], 0x0C);
  EXPECT_EQ(block.milestones, 5u);
  EXPECT_EQ(block.reserved, 9);
}

TEST(SettingsReading, ACutFileIsRefusedAndAnEmptyFileTakesTheDefaults) {
  // Zeros behind the cut would read as silence and lost milestones.
  Bytes v7 = DefaultV7();
  Put32(v7, 4, 4);
  PutF(v7, 12, 55.0f);
  // Twenty bytes still hold the version, the slot of 4 and the volume of 55, so the length alone
  // causes the refusal. Their absence from the block shows that nothing was half read.
  Bytes shortFile(v7.begin(), v7.begin() + 20);
  SaveSettingsBlock block;
  ASSERT_EQ(ReadSettingsBytes(shortFile.data(), shortFile.size(), 1, &block), ReadOutcome::kRefused);
  EXPECT_EQ(block.currentSlot, 0);
  EXPECT_EQ(block.musicVolume, 100.0f);

  const Bytes empty;
  // A stale value: without the reset at the start of the reader, 3 would still stand here
  // afterwards.
  block.musicVolume = 3.0f;
  ASSERT_EQ(ReadSettingsBytes(empty.data(), 0, 1, &block), ReadOutcome::kEmpty);
  EXPECT_EQ(block.musicVolume, 100.0f);
  EXPECT_EQ(block.textLanguage, 1);
  // Version word 0 decides before any size or range check, so a full-length file of zeros counts
  // as empty too.
  const Bytes zeros(72, 0);
  EXPECT_EQ(ReadSettingsBytes(zeros.data(), zeros.size(), 1, &block), ReadOutcome::kEmpty);
}

TEST(SettingsReading, RefusesWholeAndTakesTheDefaults) {
  struct Case {
    const char* what;
    // Takes a valid version-7 file and damages it. The lambdas capture nothing, which lets them
    // convert to a plain function pointer.
    void (*spoil)(Bytes&);
  };
  // Integer fields are tried one step outside their range and cuts are one byte short of a
  // version's size, such as 939, 71 and 39. The version-4 cases replace the whole file and use the
  // old offsets, so they prove that range checks follow migration: slot 12 goes in at 8 and is
  // refused after moving to 4.
  const Case cases[] = {
      {"941 bytes", [](Bytes& b) { b.resize(941); }},
      {"version 3", [](Bytes& b) { Put32(b, 0, 3); }},
      {"version 8", [](Bytes& b) { Put32(b, 0, 8); }},
      {"version -1", [](Bytes& b) { Put32(b, 0, 0xFFFFFFFFu); }},
      {"slot 11", [](Bytes& b) { Put32(b, 4, 11); }},
      {"slot -1", [](Bytes& b) { Put32(b, 4, 0xFFFFFFFFu); }},
      {"text language 5", [](Bytes& b) { Put32(b, 24, 5); }},
      {"text language -2", [](Bytes& b) { Put32(b, 24, 0xFFFFFFFEu); }},
      {"voice language 5", [](Bytes& b) { Put32(b, 32, 5); }},
      {"voice language -1", [](Bytes& b) { Put32(b, 32, 0xFFFFFFFFu); }},
      {"music mode 3", [](Bytes& b) { Put32(b, 40, 3); }},
      {"effects mode -1", [](Bytes& b) { Put32(b, 44, 0xFFFFFFFFu); }},
      {"music volume NaN", [](Bytes& b) { PutF(b, 12, std::numeric_limits<float>::quiet_NaN()); }},
      {"effects volume inf", [](Bytes& b) { PutF(b, 16, std::numeric_limits<float>::infinity()); }},
      {"voice volume 100.5", [](Bytes& b) { PutF(b, 20, 100.5f); }},
      {"voice volume -0.5", [](Bytes& b) { PutF(b, 20, -0.5f); }},
      {"version 4, slot 12", [](Bytes& b) { b.assign(940, 0); Put32(b, 0, 4); Put32(b, 8, 12); }},
      {"version 4, volume 200", [](Bytes& b) { b.assign(940, 0); Put32(b, 0, 4); PutF(b, 16, 200.0f); }},
      {"best percent NaN", [](Bytes& b) { PutF(b, 8, std::numeric_limits<float>::quiet_NaN()); }},
      {"best percent inf", [](Bytes& b) { PutF(b, 8, std::numeric_limits<float>::infinity()); }},
      {"best percent -1", [](Bytes& b) { PutF(b, 8, -1.0f); }},
      {"best percent 50", [](Bytes& b) { PutF(b, 8, 50.0f); }},
      {"version 4, best percent NaN",
       [](Bytes& b) { b.assign(940, 0); Put32(b, 0, 4); PutF(b, 936, std::numeric_limits<float>::quiet_NaN()); }},
      {"commentary 7", [](Bytes& b) { b[28] = 7; }},
      {"remastered art 200", [](Bytes& b) { b[29] = 200; }},
      {"highlight 9", [](Bytes& b) { b[30] = 9; }},
      {"subtitles 2", [](Bytes& b) { b[36] = 2; }},
      {"verb bar remastered 255", [](Bytes& b) { b[37] = 255; }},
      {"verb bar classic 7", [](Bytes& b) { b[38] = 7; }},
      {"version 5, highlight 9", [](Bytes& b) { Put32(b, 0, 5); b[30] = 9; }},
      {"version 7 cut to 40 bytes", [](Bytes& b) { b.resize(40); }},
      {"version 7 cut to 71 bytes", [](Bytes& b) { b.resize(71); }},
      {"version 6 cut to 71 bytes", [](Bytes& b) { Put32(b, 0, 6); b.resize(71); }},
      {"version 5 cut to 39 bytes", [](Bytes& b) { Put32(b, 0, 5); b.resize(39); }},
      {"version 4 cut to 939 bytes", [](Bytes& b) { b.assign(939, 0); Put32(b, 0, 4); }},
  };
  for (const Case& c : cases) {
    Bytes file = DefaultV7();
    Put32(file, 4, 5);  // a stored field that must not survive the refusal
    c.spoil(file);
    SaveSettingsBlock block;
    block.currentSlot = 8;  // stale content must not survive either
    const char* reason = nullptr;
    // Calls the buffer reader directly because ReadSettingsBytes does not hand the reason on.
    uint8_t buffer[kSettingsReadBufferSize] = {};
    // For the 941-byte case this copies 940 bytes, while the call below still gets the true
    // length.
    std::memcpy(buffer, file.data(), std::min(file.size(), sizeof(buffer)));
    EXPECT_EQ(ReadSettingsBuffer(buffer, file.size(), 2, &block, &reason), ReadOutcome::kRefused) << c.what;
    EXPECT_NE(reason, nullptr) << c.what;
    // The file mostly says 5 and the block held 8 before, so 0 can come from neither.
    EXPECT_EQ(block.currentSlot, 0) << c.what;
    // The language passed to the reader, not a fixed one: defaults after a refusal follow the
    // caller's choice.
    EXPECT_EQ(block.textLanguage, 2) << c.what;
    EXPECT_EQ(block.musicVolume, 100.0f) << c.what;
  }
}

TEST(SettingsReading, BoundaryValuesAreAccepted) {
  Bytes file = DefaultV7();
  // Each value here is the last one allowed; the refusal table above tries 11 for the slot and 5
  // for the voice language.
  Put32(file, 4, 10);
  Put32(file, 24, 0xFFFFFFFFu);  // -1: subtitles off
  Put32(file, 32, 4);
  Put32(file, 40, 2);
  // The two ends of the volume range, split over music and effects.
  PutF(file, 12, 0.0f);
  PutF(file, 16, 100.0f);
  PutF(file, 8, 1.0f);
  file[28] = 1, file[36] = 1, file[37] = 1;
  SaveSettingsBlock block;
  ASSERT_EQ(ReadSettingsBytes(file.data(), file.size(), 0, &block), ReadOutcome::kRead);
  EXPECT_EQ(block.currentSlot, 10);
  EXPECT_EQ(block.textLanguage, -1);
  EXPECT_EQ(block.bestPercent, 1.0f);
  EXPECT_EQ(block.subtitles, 1);
  // The sizes of the older versions are enough.
  Bytes v5 = DefaultV7();
  Put32(v5, 0, 5);
  // Exactly the size version 5 needs; one byte less is refused.
  v5.resize(40);
  EXPECT_EQ(ReadSettingsBytes(v5.data(), v5.size(), 0, &block), ReadOutcome::kMigrated);
}

// --- Game slots ---

struct SlotFixture {
  // Held on the heap, since the read buffer alone takes 90,464 bytes.
  std::unique_ptr<SlotReadBuffers> buffers = std::make_unique<SlotReadBuffers>();
  std::unique_ptr<GameSlotRecord> record = std::make_unique<GameSlotRecord>();
  std::unique_ptr<ZindleSlotRecord> zindle = std::make_unique<ZindleSlotRecord>();
  // Both records start out empty. The Zindle record must not count as in use, or an older slot
  // would not fill it.
  SlotFixture() {
    ResetGameSlot(record.get());
    ResetZindleSlot(zindle.get());
  }
  // Reads through the same buffer and records each time, so a second call sees the Zindle slot as
  // the first one left it.
  GameSlotReadResult Read(const Bytes& file) {
    return ReadGameSlotBytes(file.data(), file.size(), buffers.get(), record.get(), zindle.get());
  }
};

// A version-7 header as the newer layout holds it: valid, room 29, counters, save time, bits.
void FillHeaderV7(Bytes& b) {
  // The description starts at file offset 8, so a field's file offset is its info offset plus 8:
  // play seconds at 20 land at 28, the save time at 64 lands at 72.
  b[8] = 1, b[9] = 1, b[10] = 0, b[11] = 29;
  qon::StoreLE16(b.data() + 12, 5);
  qon::StoreLE16(b.data() + 16, 7);
  PutF(b, 28, 12.5f);          // play seconds (info offset 20)
  Put32(b, 48, 0x11223344u);   // actor bits (info offset 40)
  Put32(b, 68, 442);           // last remembered object (info offset 60)
  qon::StoreLE64(b.data() + 72, 1234567890123LL);  // save time (info offset 64)
  PutF(b, 80, 0.5f);           // percent
  b[8 + 77] = 0x03;            // room bits
  // The bit-variable bytes start at info offset 244, so index 97 sits at 341 and at file offset
  // 349, just short of the engine image at 352.
  b[8 + 341] = 0x40;           // last bit-variable byte
}

// Holds for every source version, because migration must end in the same record. It doesn't name
// the failing case.
void ExpectHeader(const GameSlotRecord& r) {
  EXPECT_EQ(r.version, 7);
  EXPECT_EQ(r.info.valid, 1);
  EXPECT_EQ(r.info.classicArt, 1);
  EXPECT_EQ(r.info.room, 29);
  EXPECT_EQ(r.info.collectedObjects, 5);
  EXPECT_EQ(r.info.repeatCount, 7);
  EXPECT_EQ(r.info.playSeconds, 12.5f);
  EXPECT_EQ(r.info.actorBits, 0x11223344u);
  EXPECT_EQ(r.info.remembered[4], 442u);
  EXPECT_EQ(r.info.saveTime, 1234567890123LL);
  EXPECT_EQ(r.info.percent, 0.5f);
  EXPECT_EQ(r.info.roomBits[0], 0x03);
  EXPECT_EQ(r.info.bitVarBits[97], 0x40);
  // First and last byte of the engine image: a shifted or shortened copy would miss at least one.
  EXPECT_EQ(r.engineImage[0], 0xE1);
  EXPECT_EQ(r.engineImage[kEngineImageSize - 1], 0xE2);
}

Bytes SlotV7() {
  Bytes b(kGameSlotSize, 0);
  Put32(b, 0, 7);
  FillHeaderV7(b);
  // The engine image runs from offset 352 to the end of the record, so these two marks frame it.
  b[352] = 0xE1;
  b[kGameSlotSize - 1] = 0xE2;
  return b;
}

// The version-7 content with a Zindle part behind it, from offset 82,272 to the end. zindleFirst
// marks its first byte and 0xD6 its last.
Bytes SlotV6(uint8_t zindleFirst) {
  Bytes b = SlotV7();
  Put32(b, 0, 6);
  b.resize(kGameSlotV6Size, 0);
  b[82272] = zindleFirst;
  b[kGameSlotV6Size - 1] = 0xD6;
  return b;
}

Bytes SlotV5() {
  Bytes b = SlotV7();
  Put32(b, 0, 5);
  // Versions 4 and 5 have the same size, as their Zindle part is 4,096 bytes long: 82,272 + 4,096
  // = 86,368.
  b.resize(kGameSlotV4Size, 0);
  b[82272] = 0x55;
  b[kGameSlotV4Size - 1] = 0xD5;
  return b;
}

// Version 4: the header 4 bytes lower, bytes 68-71 unused.
Bytes SlotV4() {
  Bytes v7 = SlotV7();
  Bytes b(kGameSlotV4Size, 0);
  Put32(b, 0, 4);
  // Moves bytes 8 to 71 down to 4 to 67. The save time at 72 and everything after it keep their
  // offsets.
  std::memcpy(b.data() + 4, v7.data() + 8, 64);
  // A visible pattern in the unused bytes; it must not turn up in the migrated record.
  Put32(b, 68, 0xDEADBEEFu);
  std::memcpy(b.data() + 72, v7.data() + 72, kGameSlotSize - 72);
  b[82272] = 0x44;
  b[kGameSlotV4Size - 1] = 0xD4;
  return b;
}

TEST(GameSlotReading, EveryVersionGivesTheSameRecord) {
  const struct { const char* what; Bytes file; ReadOutcome outcome; } cases[] = {
      {"7", SlotV7(), ReadOutcome::kRead},
      {"6", SlotV6(0x66), ReadOutcome::kMigrated},
      {"5", SlotV5(), ReadOutcome::kMigrated},
      {"4", SlotV4(), ReadOutcome::kMigrated},
  };
  for (const auto& c : cases) {
    // A fresh fixture per case, so the Zindle slot filled by one version does not block the next.
    SlotFixture f;
    const GameSlotReadResult result = f.Read(c.file);
    ASSERT_EQ(result.outcome, c.outcome) << c.what;
    ExpectHeader(*f.record);
    // Joined with OR, so a single nonzero padding byte fails the check, as when the version-4
    // header is moved without clearing what it left behind.
    EXPECT_EQ(f.record->padding[0] | f.record->padding[1] | f.record->padding[2] | f.record->padding[3], 0) << c.what;
    // Version 7 has no Zindle part to give, while each older file fills the empty slot.
    EXPECT_EQ(result.zindleFilled, c.outcome == ReadOutcome::kMigrated) << c.what;
  }
}

TEST(GameSlotReading, OlderZindlePartsFillTheEmptyZindleSlot) {
  // oldSize is the length of the Zindle part in that version, so last is expected at oldSize - 1.
  const struct { const char* what; Bytes file; uint8_t first; size_t oldSize; uint8_t last; } cases[] = {
      {"6", SlotV6(0x66), 0x66, kZindleImageSize, 0xD6},
      {"5", SlotV5(), 0x55, kOldZindleImageSize, 0xD5},
      {"4", SlotV4(), 0x44, kOldZindleImageSize, 0xD4},
  };
  for (const auto& c : cases) {
    SlotFixture f;
    // This also shows that bytes in the gap do not make a slot count as in use; otherwise the fill
    // would be skipped.
    std::memset(f.zindle->gap, 0x99, sizeof(f.zindle->gap));  // an empty slot is zeroed before it is filled
    ASSERT_TRUE(f.Read(c.file).zindleFilled) << c.what;
    EXPECT_EQ(f.zindle->image[0], c.first) << c.what;
    EXPECT_EQ(f.zindle->image[c.oldSize - 1], c.last) << c.what;
    if (c.oldSize < kZindleImageSize) {
      // The first byte past an old 4,096-byte part: the rest of the larger image has to be zero.
      EXPECT_EQ(f.zindle->image[c.oldSize], 0) << c.what;
    }
    // Taken from the game slot's description, since the fill uses that slot's save time.
    EXPECT_EQ(f.zindle->saveTime, 1234567890123LL) << c.what;
    EXPECT_EQ(f.zindle->gap[0], 0) << c.what;
  }
}

TEST(GameSlotReading, AZindleSlotInUseIsLeftAlone) {
  SlotFixture f;
  // Content that differs from the file's 0x66 and its save time, so any overwrite would show.
  f.zindle->image[0] = 0x01;
  f.zindle->image[1] = 0x02;
  f.zindle->saveTime = 77;
  const GameSlotReadResult result = f.Read(SlotV6(0x66));
  EXPECT_EQ(result.outcome, ReadOutcome::kMigrated);
  EXPECT_FALSE(result.zindleFilled);
  EXPECT_EQ(f.zindle->image[0], 0x01);
  EXPECT_EQ(f.zindle->image[1], 0x02);
  EXPECT_EQ(f.zindle->saveTime, 77);
  // Keeping the Zindle slot does not stop the classic game from being migrated in full.
  ExpectHeader(*f.record);
}

TEST(GameSlotReading, RefusedFilesLeaveTheRecordUntouched) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // Resizes in both directions: the first two cases grow the file with zeros past the limit. The
  // helpers take the bytes by value, so each case gets its own copy.
  auto cut = [](Bytes b, size_t size) { b.resize(size); return b; };
  auto version = [](Bytes b, uint32_t v) { Put32(b, 0, v); return b; };
  auto floatAt = [](Bytes b, size_t at, float v) { PutF(b, at, v); return b; };
  auto byteAt = [](Bytes b, size_t at, uint8_t v) { b[at] = v; return b; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Lengths one byte off, unknown versions, then bad descriptions. An empty file is refused here,
  // unlike for settings, because version 0 is not known to the slot reader. Version 4 at version-7
  // size lacks its Zindle part. The version-4 score goes in at 20 rather than 24, as its header
  // lies 4 bytes lower.
  const Case cases[] = {
      {"over 90,464 bytes", cut(SlotV6(0), kGameSlotV6Size + 1)},
      {"version 7 over 90,464 bytes", cut(SlotV7(), kGameSlotV6Size + 1)},
      {"version 0", version(SlotV7(), 0)},
      {"version 3", version(SlotV7(), 3)},
      {"version 8", version(SlotV7(), 8)},
      {"version 7 short", cut(SlotV7(), kGameSlotSize - 1)},
      {"version 6 short", cut(SlotV6(0), kGameSlotV6Size - 1)},
      {"version 5 short", cut(SlotV5(), kGameSlotV4Size - 1)},
      {"version 4 short", cut(SlotV4(), kGameSlotV4Size - 1)},
      {"version 4 of a version-7 size", cut(SlotV4(), kGameSlotSize)},
      {"empty", Bytes()},
      // The description, at 8 + its offset (version 4: 4 lower up to 71).
      {"percent NaN", floatAt(SlotV7(), 80, nan)},
      {"percent inf", floatAt(SlotV7(), 80, inf)},
      {"percent -5", floatAt(SlotV7(), 80, -5.0f)},
      {"percent 1.5", floatAt(SlotV7(), 80, 1.5f)},
      {"score NaN", floatAt(SlotV7(), 24, nan)},
      {"score -inf", floatAt(SlotV7(), 24, -inf)},
      {"score -1", floatAt(SlotV7(), 24, -1.0f)},
      {"score 1e30", floatAt(SlotV7(), 24, 1e30f)},
      {"play time NaN", floatAt(SlotV7(), 28, nan)},
      {"play time inf", floatAt(SlotV7(), 28, inf)},
      {"play time -1", floatAt(SlotV7(), 28, -1.0f)},
      {"score time NaN", floatAt(SlotV7(), 20, nan)},
      {"score time -3", floatAt(SlotV7(), 20, -3.0f)},
      {"version 6, percent NaN", floatAt(SlotV6(0x66), 80, nan)},
      {"version 5, score inf", floatAt(SlotV5(), 24, inf)},
      {"version 4, score NaN", floatAt(SlotV4(), 20, nan)},
      // The valid byte is 0 or 1, and a current record of 0 holds nothing at all.
      {"valid 0 over a game", byteAt(SlotV7(), 8, 0)},
      {"valid 0 over an engine image alone", byteAt(byteAt(Bytes(kGameSlotSize, 0), 0, 7), 352 + 500, 1)},
      {"valid 3", byteAt(SlotV7(), 8, 3)},
      {"valid 255", byteAt(SlotV7(), 8, 255)},
      {"version 6, valid 2", byteAt(SlotV6(0x66), 8, 2)},
      {"version 4, valid 5", byteAt(SlotV4(), 4, 5)},
  };
  for (const Case& c : cases) {
    SlotFixture f;
    // Marks that differ from the files' own room 29 and image byte 0xE1, so even a partial decode
    // would be noticed.
    f.record->info.room = 42;
    f.record->engineImage[0] = 0x42;
    const GameSlotReadResult result = f.Read(c.file);
    EXPECT_EQ(result.outcome, ReadOutcome::kRefused) << c.what;
    EXPECT_NE(result.reason, nullptr) << c.what;
    EXPECT_FALSE(result.zindleFilled) << c.what;
    EXPECT_EQ(f.record->info.room, 42) << c.what;
    EXPECT_EQ(f.record->engineImage[0], 0x42) << c.what;
    // Several of these older files carry Zindle data, which must not reach the slot once the file
    // is refused.
    EXPECT_FALSE(f.zindle->InUse()) << c.what;
  }
}

// Slots without a game: a fresh current record (nothing in it), and an older
// record whose game is the earlier game's alone (its Zindle part and the
// save time that dates it).
TEST(GameSlotReading, RecordsWithoutAClassicGameAreRead) {
  Bytes v6 = SlotV6(0x66);
  // Clears the description and engine image up to the Zindle part at 82,272. The next line puts
  // the save time back, leaving valid 0 with a nonzero description, which a version-7 record may
  // not have.
  std::fill(v6.begin() + 8, v6.begin() + 352 + kEngineImageSize, 0);
  qon::StoreLE64(v6.data() + 72, 1234567890123LL);
  const struct { const char* what; Bytes file; } cases[] = {
      {"a fresh record", [] { Bytes b(kGameSlotSize, 0); Put32(b, 0, 7); return b; }()},
      {"version 6 holding the earlier game alone", v6}};
  for (const auto& c : cases) {
    SlotFixture f;
    // Compared with refused because the two cases succeed differently: the first is read, the
    // second migrated.
    EXPECT_NE(f.Read(c.file).outcome, ReadOutcome::kRefused) << c.what;
    EXPECT_EQ(f.record->info.valid, 0) << c.what;
    // Written back as a current record, it reads as itself.
    Bytes written(kGameSlotSize, 0);
    // The round trip works because the reader cleared the leftover save time; kept, it would make
    // this version-7 record count as damaged.
    EncodeGameSlot(*f.record, written.data());
    SlotFixture again;
    EXPECT_EQ(again.Read(written).outcome, ReadOutcome::kRead) << c.what;
    EXPECT_EQ(again.record->info.valid, 0) << c.what;
  }
}

TEST(GameSlotReading, DescriptionsAtTheEdgesOfTheirRangesAreRead) {
  Bytes file = SlotV7();
  PutF(file, 80, 1.0f);                // percent
  // The upper limit itself is allowed: 106,000 passes.
  PutF(file, 24, kMaxScore);           // score
  // Play time has no upper limit, just finite and not negative.
  PutF(file, 28, 3.0e7f);              // play time: a year
  PutF(file, 20, 0.0f);                // score time
  SlotFixture f;
  ASSERT_EQ(f.Read(file).outcome, ReadOutcome::kRead);
  EXPECT_EQ(f.record->info.percent, 1.0f);
  EXPECT_EQ(f.record->info.score, kMaxScore);
  PutF(file, 80, 0.0f);
  PutF(file, 24, 0.0f);
  // Reads again through the same fixture, which works because the buffer is zeroed before each
  // copy.
  ASSERT_EQ(f.Read(file).outcome, ReadOutcome::kRead);
  EXPECT_EQ(f.record->info.percent, 0.0f);
}

TEST(GameSlotReading, ARefusedSlotShowsAsDamaged) {
  auto record = std::make_unique<GameSlotRecord>();
  // Leftovers of an earlier game, which the damaged mark must not show.
  record->info.percent = 0.9f;
  record->engineImage[5] = 1;
  MarkGameSlotDamaged(record.get());
  EXPECT_EQ(record->info.valid, 1);
  EXPECT_EQ(record->info.room, kDamagedRoom);
  EXPECT_EQ(record->info.percent, 0.0f);
  EXPECT_EQ(record->engineImage[5], 0);
}

TEST(GameSlotReading, BytesBehindAnOlderVersionsSizeReachNothing) {
  // A version-5 file a little longer than its size: the Zindle part keeps only
  // its 4,096 bytes, whatever lies behind them.
  Bytes file = SlotV5();
  // 86,468 bytes: more than version 5 needs and below the 90,464 limit, so the length is accepted.
  file.resize(kGameSlotV4Size + 100, 0xEE);
  SlotFixture f;
  ASSERT_EQ(f.Read(file).outcome, ReadOutcome::kMigrated);
  EXPECT_EQ(f.zindle->image[kOldZindleImageSize - 1], 0xD5);
  // Checks the whole rest of the image, as a step that cleared just part of it would let some 0xEE
  // through.
  for (size_t i = kOldZindleImageSize; i < kZindleImageSize; ++i) ASSERT_EQ(f.zindle->image[i], 0) << i;
  // The same for version 4, and the unused bytes 68-71 are gone.
  Bytes v4 = SlotV4();
  v4.resize(kGameSlotV4Size + 100, 0xEE);
  // A new fixture, because the first one's Zindle slot is now filled and would be left alone.
  SlotFixture g;
  ASSERT_EQ(g.Read(v4).outcome, ReadOutcome::kMigrated);
  EXPECT_EQ(g.zindle->image[kOldZindleImageSize], 0);
  EXPECT_EQ(g.record->padding[0] | g.record->padding[3], 0);
  ExpectHeader(*g.record);
}

// --- Zindle slots ---

TEST(ZindleSlotReading, ReadsShortFilesWithZerosAndRefusesLongOnes) {
  Bytes file(kZindleSlotSize, 0);
  qon::StoreLE64(file.data() + 8, 99);
  // One nonzero byte that makes the record count as in use.
  file[21] = 3;
  auto record = std::make_unique<ZindleSlotRecord>();
  ASSERT_EQ(ReadZindleSlotBytes(file.data(), file.size(), record.get()), ReadOutcome::kRead);
  EXPECT_EQ(record->saveTime, 99);
  EXPECT_TRUE(record->InUse());
  // Keeps offsets 0 to 21, so the save time and the marked byte stay; the rest comes from the
  // zeroed buffer.
  Bytes shortFile(file.begin(), file.begin() + 22);
  ASSERT_EQ(ReadZindleSlotBytes(shortFile.data(), shortFile.size(), record.get()), ReadOutcome::kRead);
  EXPECT_EQ(record->image[1], 0);
  // One byte over the 8,216 limit, though the added byte is zero: length alone decides.
  file.push_back(0);
  // Differs from the 99 in the file, so the final check shows that a refused file is not decoded.
  record->saveTime = 5;
  EXPECT_EQ(ReadZindleSlotBytes(file.data(), file.size(), record.get()), ReadOutcome::kRefused);
  EXPECT_EQ(record->saveTime, 5);
}

}  // namespace
}  // namespace saves
