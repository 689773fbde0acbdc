/*
 * Turns the raw bytes of settings, game slots and Zindle slots into records. The settings and
 * game-slot readers follow one path: length limit, version word, size for that version, migration,
 * range check, and then the copy into the caller's record. The Zindle reader has a length limit
 * and a decode step. The functions taking plain bytes copy them into a zeroed buffer and pass the
 * true length on to the matching buffer reader. No state outlives a call except in the buffers and
 * records the caller passes in.
 */
#include "game/saves/save_file_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/saves/save_migration.h"
#include "runtime/byte_order.h"

namespace saves {

// The switch has no default, so a value cast from outside the enum ends at "?" and callers always
// get a printable string.
const char* DescribeOutcome(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::kRead: return "read";
    case ReadOutcome::kMigrated: return "migrated";
    case ReadOutcome::kEmpty: return "empty";
    case ReadOutcome::kRefused: return "refused";
  }
  return "?";
}

namespace {

// Passing a null text clears an earlier reason; the range checks rely on this when they find
// nothing wrong.
void SetReason(const char** reason, const char* text) {
  if (reason != nullptr) *reason = text;
}

// Both ends belong to the range: 0 and 100 pass, 100.5 does not.
bool VolumeInRange(float v) { return std::isfinite(v) && v >= 0.0f && v <= 100.0f; }
bool FractionInRange(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }
bool FlagInRange(uint8_t v) { return v <= 1; }

// The file size each settings version needs: a shorter file lost fields.
uint64_t SettingsSizeOf(int32_t version) {
  // Versions 6 and 7 share the default size, and so would an unknown version. The caller must
  // therefore refuse unknown versions before asking.
  switch (version) {
    case 4: return kSettingsV4Size;
    case 5: return kSettingsV5Size;
    default: return kSettingsBlockSize;
  }
}

}  // namespace

// The chain stops at the first field out of range, so the reason names one field even if several
// are bad.
bool SettingsInRange(const SaveSettingsBlock& b, const char** reason) {
  const char* fault = nullptr;
  if (b.currentSlot < 0 || b.currentSlot >= kGameSlotCount) fault = "current slot outside 0-10";
  else if (b.textLanguage < -1 || b.textLanguage > 4) fault = "text language outside -1-4";
  else if (b.voiceLanguage < 0 || b.voiceLanguage > 4) fault = "voice language outside 0-4";
  else if (b.musicMode < 0 || b.musicMode > 2) fault = "music mode outside 0-2";
  else if (b.effectsMode < 0 || b.effectsMode > 2) fault = "effects mode outside 0-2";
  else if (!VolumeInRange(b.musicVolume) || !VolumeInRange(b.effectsVolume) || !VolumeInRange(b.voiceVolume))
    fault = "a volume not finite or outside 0-100";
  else if (!FractionInRange(b.bestPercent)) fault = "best percent not finite or outside 0-1";
  else if (!FlagInRange(b.commentary) || !FlagInRange(b.remasteredArt) || !FlagInRange(b.highlight) ||
           !FlagInRange(b.subtitles) || !FlagInRange(b.verbBarRemastered) || !FlagInRange(b.verbBarClassic))
    fault = "a flag byte other than 0 or 1";
  // Runs on success too, with null, so text left from an earlier check does not survive.
  SetReason(reason, fault);
  return fault == nullptr;
}

// Covers the valid byte, percent, score and the two times. Other fields, such as the room and the
// counters, pass unchecked.
bool SlotInfoInRange(const SaveSlotInfo& s, const char** reason) {
  const char* fault = nullptr;
  if (!FlagInRange(s.valid)) fault = "a valid byte other than 0 or 1";
  else if (!FractionInRange(s.percent)) fault = "percent not finite or outside 0-1";
  else if (!std::isfinite(s.score) || s.score < 0.0f || s.score > kMaxScore) fault = "score not finite or out of range";
  else if (!std::isfinite(s.playSeconds) || s.playSeconds < 0.0f || !std::isfinite(s.scoreTime) || s.scoreTime < 0.0f)
    fault = "a play time not finite or negative";
  SetReason(reason, fault);
  return fault == nullptr;
}

ReadOutcome ReadSettingsBuffer(const uint8_t* buffer, uint64_t fileSize, int32_t defaultTextLanguage,
                               SaveSettingsBlock* out, const char** reason) {
  // Set before any check, so every early return below leaves the defaults in place and no stale
  // content.
  ResetSettings(out, defaultTextLanguage);
  SetReason(reason, nullptr);
  // fileSize is the true length, so 941 bytes are refused here although the buffer holds just the
  // first 940.
  if (fileSize > kSettingsReadBufferSize) {
    SetReason(reason, "longer than 940 bytes");
    return ReadOutcome::kRefused;
  }
  // The signed cast turns a stored 0xFFFFFFFF into -1, which the lower version limit then refuses.
  const int32_t version = static_cast<int32_t>(qon::LoadLE32(buffer));
  // Tested before the size: an empty file leaves a zeroed buffer, reads as version 0 and would
  // otherwise be refused as too short.
  if (version == 0) return ReadOutcome::kEmpty;
  if (version < 4 || version > kCurrentVersion) {
    SetReason(reason, "unknown version");
    return ReadOutcome::kRefused;
  }
  // Extra bytes are accepted up to the 940 limit: a version-5 file of 72 bytes passes, one of 39
  // does not.
  if (fileSize < SettingsSizeOf(version)) {
    SetReason(reason, "shorter than its version's size");
    return ReadOutcome::kRefused;
  }
  uint8_t a[kSettingsReadBufferSize];
  uint8_t b[kSettingsReadBufferSize];
  // Copies the full buffer size whatever fileSize says, so the caller's buffer must really be that
  // long. Migration then works on the copy.
  std::memcpy(a, buffer, kSettingsReadBufferSize);
  // The comma ties the copy back to the same condition, so the next step finds its input in a. The
  // conditions test the stored version: version 4 takes all three steps, 6 just the last.
  if (version <= 4) MigrateSettings4To5(a, b), std::memcpy(a, b, sizeof(a));
  if (version <= 5) MigrateSettings5To6(a, b), std::memcpy(a, b, sizeof(a));
  if (version <= 6) MigrateSettings6To7(a, b), std::memcpy(a, b, sizeof(a));
  SaveSettingsBlock block;
  DecodeSettings(a, &block);
  // Checked after migration, so older files meet the same limits. The block is local, so a failure
  // leaves the defaults in out.
  if (!SettingsInRange(block, reason)) return ReadOutcome::kRefused;
  *out = block;
  return version == kCurrentVersion ? ReadOutcome::kRead : ReadOutcome::kMigrated;
}

// Migration rewrites buffers->file in place, so the file must be loaded again before a second
// call. The result starts as refused, and early returns need to set just the reason.
GameSlotReadResult ReadGameSlotBuffer(SlotReadBuffers* buffers, uint64_t fileSize, GameSlotRecord* out,
                                      ZindleSlotRecord* zindle) {
  GameSlotReadResult result;
  if (fileSize > kSlotReadBufferSize) {
    result.reason = "longer than 90,464 bytes";
    return result;
  }
  const int32_t version = static_cast<int32_t>(qon::LoadLE32(buffers->file));
  size_t needed = 0;
  switch (version) {
    case 4: case 5: needed = kGameSlotV4Size; break;
    case 6: needed = kGameSlotV6Size; break;
    case 7: needed = kGameSlotSize; break;
    default:
      result.reason = "unknown version";
      return result;
  }
  // Without this, the zeros behind a cut file would be decoded as game data.
  if (fileSize < needed) {
    result.reason = "shorter than its version's size";
    return result;
  }
  uint8_t* record = buffers->file;
  // Must run before the description is decoded: version 4 keeps the start of its description 4
  // bytes lower than kSlotInfo.
  if (version <= 4) MigrateGameSlot4To5(record);
  if (version <= 5) MigrateGameSlot5To6(record);
  // Checked before the Zindle slot is filled: a refused file changes nothing.
  SaveSlotInfo info;
  DecodeSlotInfo(record + kSlotInfo, &info);
  if (!SlotInfoInRange(info, &result.reason)) return result;
  // Every current record this program writes holds a game: one that says it
  // holds none yet keeps a description or an engine image lost its valid bit.
  // (An older record without a classic game may still carry the earlier
  // game's part and its save time.)
  if (version == kCurrentVersion && info.valid == 0 &&
      std::any_of(record + kSlotInfo, record + kSlotEngineImage + kEngineImageSize, [](uint8_t b) { return b != 0; })) {
    result.reason = "no game, yet a description or an engine image";
    return result;
  }
  // This step stands apart from the first two because nothing below can refuse the file any more,
  // so the Zindle slot may now be changed.
  if (version <= 6) {
    MigrateGameSlot6To7(record);
    // The version-6 Zindle part still lies behind the version-7 record.
    if (zindle != nullptr && !zindle->InUse()) {
      // The image is replaced whole: only the bytes around it start again from zero.
      std::memset(zindle->lead, 0, sizeof(zindle->lead));
      std::memset(zindle->gap, 0, sizeof(zindle->gap));
      std::memset(zindle->tail, 0, sizeof(zindle->tail));
      std::memcpy(zindle->image, record + kSlotOldZindleImage, kZindleImageSize);
      // The save time has to be taken before the description is cleared below for a slot without a
      // classic game.
      zindle->saveTime = static_cast<int64_t>(qon::LoadLE64(record + kSlotInfo + kInfoSaveTime));
      // Tells the caller that its Zindle record changed in memory; nothing here writes it to
      // storage.
      result.zindleFilled = true;
    }
    // Without a classic game the rest of the old description means nothing;
    // kept, it would make the current record written from it read as damaged.
    if (info.valid == 0) std::memset(record + kSlotInfo, 0, kSlotEngineImage + kEngineImageSize - kSlotInfo);
  }
  DecodeGameSlot(record, out);
  result.outcome = version == kCurrentVersion ? ReadOutcome::kRead : ReadOutcome::kMigrated;
  return result;
}

// The reset comes first, as it would wipe the two marks set after it.
void MarkGameSlotDamaged(GameSlotRecord* record) {
  ResetGameSlot(record);
  record->info.valid = 1;
  record->info.room = kDamagedRoom;
}

// Unlike the other readers this one accepts short files and has no version to check; the zeros
// behind the end count as content.
ReadOutcome ReadZindleSlotBuffer(const uint8_t* buffer, uint64_t fileSize, ZindleSlotRecord* out) {
  if (fileSize > kZindleSlotSize) return ReadOutcome::kRefused;
  DecodeZindleSlot(buffer, out);
  return ReadOutcome::kRead;
}

ReadOutcome ReadSettingsBytes(const uint8_t* data, size_t size, int32_t defaultTextLanguage, SaveSettingsBlock* out) {
  uint8_t buffer[kSettingsReadBufferSize] = {};
  // The guard matters because an empty vector may hand over a null pointer, which memcpy must not
  // receive even for 0 bytes.
  if (size > 0) std::memcpy(buffer, data, std::min(size, sizeof(buffer)));
  // Passes the unclamped size, so 941 bytes are still refused although 940 were copied.
  return ReadSettingsBuffer(buffer, size, defaultTextLanguage, out);
}

GameSlotReadResult ReadGameSlotBytes(const uint8_t* data, size_t size, SlotReadBuffers* buffers, GameSlotRecord* out,
                                     ZindleSlotRecord* zindle) {
  // The caller may reuse the buffer, so the tail of a longer earlier file must go before a shorter
  // one is copied in.
  std::memset(buffers->file, 0, sizeof(buffers->file));
  if (size > 0) std::memcpy(buffers->file, data, std::min(size, sizeof(buffers->file)));
  return ReadGameSlotBuffer(buffers, size, out, zindle);
}

ReadOutcome ReadZindleSlotBytes(const uint8_t* data, size_t size, ZindleSlotRecord* out) {
  uint8_t buffer[kZindleSlotSize] = {};
  if (size > 0) std::memcpy(buffer, data, std::min(size, sizeof(buffer)));
  return ReadZindleSlotBuffer(buffer, size, out);
}

}  // namespace saves
