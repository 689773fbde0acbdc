/*
 * Converts save records between in-memory structs and fixed-size little-endian byte images, and
 * does no file access of its own. Each encoder has a decoder that reads the same named offsets, so
 * the two must change together. The game slot nests the slot info, whose codec it calls on its own
 * stretch of the buffer. Reset functions give starting values, and small helpers build a slot's
 * file name and the time stamp. Callers supply buffers of the full record size; no lengths or
 * contents are checked here.
 */
#include "game/save_records.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "runtime/byte_order.h"

namespace saves {

using qon::LoadLE16;
using qon::LoadLE32;
using qon::LoadLE64;
using qon::LoadLEFloat;
using qon::StoreLE16;
using qon::StoreLE32;
using qon::StoreLE64;
using qon::StoreLEFloat;

namespace {
// The cast goes through the unsigned type of the same width, so the bits are kept: -1 is stored as
// FF FF FF FF and read back as -1.
int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }
void StoreI32(uint8_t* p, int32_t v) { StoreLE32(p, static_cast<uint32_t>(v)); }
}  // namespace

// Slot 7 becomes "savegame.007", which needs 13 bytes with its terminator; three digits are a
// minimum, so slot 1000 takes one byte more. A null or zero-sized buffer is refused before
// anything is written to it.
bool SlotFileName(int32_t slot, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  const int written =
      slot == kSettingsSlot ? std::snprintf(buffer, size, "global.gsv") : std::snprintf(buffer, size, "savegame.%03i", slot);
  // snprintf returns the length without the terminator, so a result equal to size already means a
  // cut name: "global.gsv" has 10 characters and fails with size 10 but fits in 11. The cut text
  // is emptied so that it cannot be opened as some other file.
  if (written < 0 || static_cast<size_t>(written) >= size) {
    buffer[0] = 0;
    return false;
  }
  return true;
}

// --- Settings ---

void ResetSettingsOptions(SaveSettingsBlock* b, int32_t defaultTextLanguage) {
  // Only the options are written. Version, current slot, best percent, profile bits, milestones
  // and the reserved byte keep what they held, so options can be reset without losing progress.
  b->musicVolume = 100.0f;
  b->effectsVolume = 100.0f;
  b->voiceVolume = 100.0f;
  b->textLanguage = defaultTextLanguage;
  b->commentary = 0;
  b->remasteredArt = 1;
  b->highlight = 1;
  // The voice follows the text only for language 3; text language 1, for example, gives voice
  // language 0.
  b->voiceLanguage = defaultTextLanguage == 3 ? 3 : 0;
  b->subtitles = 0;
  b->verbBarRemastered = 0;
  b->verbBarClassic = 1;
  b->musicMode = 0;
  b->effectsMode = 0;
}

void ResetSettings(SaveSettingsBlock* b, int32_t defaultTextLanguage) {
  *b = SaveSettingsBlock{};
  // Has to come after the assignment above, which would otherwise overwrite these defaults.
  ResetSettingsOptions(b, defaultTextLanguage);
}

void EncodeSettings(const SaveSettingsBlock& b, uint8_t out[kSettingsBlockSize]) {
  // Clearing first gives bytes that no field covers a fixed value, so they never carry over what
  // the caller's buffer held.
  std::memset(out, 0, kSettingsBlockSize);
  StoreI32(out + kSetVersion, b.version);
  StoreI32(out + kSetCurrentSlot, b.currentSlot);
  StoreLEFloat(out + kSetBestPercent, b.bestPercent);
  StoreLEFloat(out + kSetMusicVolume, b.musicVolume);
  StoreLEFloat(out + kSetEffectsVolume, b.effectsVolume);
  StoreLEFloat(out + kSetVoiceVolume, b.voiceVolume);
  StoreI32(out + kSetTextLanguage, b.textLanguage);
  out[kSetCommentary] = b.commentary;
  out[kSetRemasteredArt] = b.remasteredArt;
  out[kSetHighlight] = b.highlight;
  StoreI32(out + kSetVoiceLanguage, b.voiceLanguage);
  out[kSetSubtitles] = b.subtitles;
  out[kSetVerbBarRemastered] = b.verbBarRemastered;
  out[kSetVerbBarClassic] = b.verbBarClassic;
  StoreI32(out + kSetMusicMode, b.musicMode);
  StoreI32(out + kSetEffectsMode, b.effectsMode);
  std::memcpy(out + kSetProfileBits, b.profileBits, kProfileBitsBytes);
  StoreLE32(out + kSetMilestones, b.milestones);
  out[kSetReserved] = b.reserved;
}

// Takes each field as found: neither the version nor any range is checked, so a caller must judge
// the version itself and be ready for odd volumes or languages.
void DecodeSettings(const uint8_t in[kSettingsBlockSize], SaveSettingsBlock* b) {
  b->version = LoadI32(in + kSetVersion);
  b->currentSlot = LoadI32(in + kSetCurrentSlot);
  b->bestPercent = LoadLEFloat(in + kSetBestPercent);
  b->musicVolume = LoadLEFloat(in + kSetMusicVolume);
  b->effectsVolume = LoadLEFloat(in + kSetEffectsVolume);
  b->voiceVolume = LoadLEFloat(in + kSetVoiceVolume);
  b->textLanguage = LoadI32(in + kSetTextLanguage);
  b->commentary = in[kSetCommentary];
  b->remasteredArt = in[kSetRemasteredArt];
  b->highlight = in[kSetHighlight];
  b->voiceLanguage = LoadI32(in + kSetVoiceLanguage);
  b->subtitles = in[kSetSubtitles];
  b->verbBarRemastered = in[kSetVerbBarRemastered];
  b->verbBarClassic = in[kSetVerbBarClassic];
  b->musicMode = LoadI32(in + kSetMusicMode);
  b->effectsMode = LoadI32(in + kSetEffectsMode);
  std::memcpy(b->profileBits, in + kSetProfileBits, kProfileBitsBytes);
  b->milestones = LoadLE32(in + kSetMilestones);
  b->reserved = in[kSetReserved];
}

// --- Slot info ---

void EncodeSlotInfo(const SaveSlotInfo& s, uint8_t out[kSlotInfoSize]) {
  std::memset(out, 0, kSlotInfoSize);
  out[kInfoValid] = s.valid;
  out[kInfoClassicArt] = s.classicArt;
  out[kInfoSkipped] = s.cutsceneSkipped;
  out[kInfoRoom] = s.room;
  StoreLE16(out + kInfoCollected, s.collectedObjects);
  StoreLE16(out + kInfoSpecial, s.specialObjects);
  StoreLE16(out + kInfoRepeat, s.repeatCount);
  // Bytes 10 and 11 are carried in the struct so that decoding and encoding again returns them as
  // they were, not as zeros.
  std::memcpy(out + 10, s.padding10, 2);
  StoreLEFloat(out + kInfoScoreTime, s.scoreTime);
  StoreLEFloat(out + kInfoScore, s.score);
  StoreLEFloat(out + kInfoPlayTime, s.playSeconds);
  StoreLE32(out + kInfoPenalties, s.penalties);
  StoreLE32(out + kInfoReveals, s.hotspotReveals);
  StoreLE32(out + kInfoScorePenalties, s.scorePenalties);
  StoreLE32(out + kInfoCostumeBits, s.costumeGroupBits);
  StoreLE32(out + kInfoActorBits, s.actorBits);
  // Entries are four bytes apart, so index 2 starts 8 bytes after kInfoRemembered.
  for (size_t i = 0; i < kRememberedCount; ++i) StoreLE32(out + kInfoRemembered + 4 * i, s.remembered[i]);
  StoreLE64(out + kInfoSaveTime, static_cast<uint64_t>(s.saveTime));
  StoreLEFloat(out + kInfoPercent, s.percent);
  out[kInfoLastRoomBit] = s.lastRoomBit;
  std::memcpy(out + kInfoRoomBits, s.roomBits, kRoomBitsBytes);
  std::memcpy(out + kInfoInventoryBits, s.inventoryBits, kInventoryBitsBytes);
  std::memcpy(out + kInfoBitVarBits, s.bitVarBits, kBitVarBitsBytes);
  // These two bytes have no offset name of their own; their place follows from the end of the bit
  // variable bits and moves with it.
  std::memcpy(out + kInfoBitVarBits + kBitVarBitsBytes, s.padding342, 2);
}

void DecodeSlotInfo(const uint8_t in[kSlotInfoSize], SaveSlotInfo* s) {
  s->valid = in[kInfoValid];
  s->classicArt = in[kInfoClassicArt];
  s->cutsceneSkipped = in[kInfoSkipped];
  s->room = in[kInfoRoom];
  s->collectedObjects = LoadLE16(in + kInfoCollected);
  s->specialObjects = LoadLE16(in + kInfoSpecial);
  s->repeatCount = LoadLE16(in + kInfoRepeat);
  std::memcpy(s->padding10, in + 10, 2);
  s->scoreTime = LoadLEFloat(in + kInfoScoreTime);
  s->score = LoadLEFloat(in + kInfoScore);
  s->playSeconds = LoadLEFloat(in + kInfoPlayTime);
  s->penalties = LoadLE32(in + kInfoPenalties);
  s->hotspotReveals = LoadLE32(in + kInfoReveals);
  s->scorePenalties = LoadLE32(in + kInfoScorePenalties);
  s->costumeGroupBits = LoadLE32(in + kInfoCostumeBits);
  s->actorBits = LoadLE32(in + kInfoActorBits);
  for (size_t i = 0; i < kRememberedCount; ++i) s->remembered[i] = LoadLE32(in + kInfoRemembered + 4 * i);
  s->saveTime = static_cast<int64_t>(LoadLE64(in + kInfoSaveTime));
  s->percent = LoadLEFloat(in + kInfoPercent);
  s->lastRoomBit = in[kInfoLastRoomBit];
  std::memcpy(s->roomBits, in + kInfoRoomBits, kRoomBitsBytes);
  std::memcpy(s->inventoryBits, in + kInfoInventoryBits, kInventoryBitsBytes);
  std::memcpy(s->bitVarBits, in + kInfoBitVarBits, kBitVarBitsBytes);
  std::memcpy(s->padding342, in + kInfoBitVarBits + kBitVarBitsBytes, 2);
}

// --- Game slot ---

void ResetGameSlot(GameSlotRecord* r) {
  // A fresh record gets the current version, while DecodeGameSlot keeps whatever version the bytes
  // state.
  r->version = kCurrentVersion;
  std::memset(r->padding, 0, sizeof(r->padding));
  r->info = SaveSlotInfo{};
  std::memset(r->engineImage, 0, kEngineImageSize);
}

// The output is not cleared first, so the four parts must together cover all kGameSlotSize bytes;
// a gap would keep the caller's old content.
void EncodeGameSlot(const GameSlotRecord& r, uint8_t out[kGameSlotSize]) {
  StoreI32(out + kSlotVersion, r.version);
  std::memcpy(out + kSlotPadding, r.padding, 4);
  // This call clears its own kSlotInfoSize bytes before filling them, so anything written into
  // that stretch beforehand would be lost.
  EncodeSlotInfo(r.info, out + kSlotInfo);
  // Copied as raw bytes: no byte order is converted inside the engine image.
  std::memcpy(out + kSlotEngineImage, r.engineImage, kEngineImageSize);
}

void DecodeGameSlot(const uint8_t in[kGameSlotSize], GameSlotRecord* r) {
  r->version = LoadI32(in + kSlotVersion);
  std::memcpy(r->padding, in + kSlotPadding, 4);
  DecodeSlotInfo(in + kSlotInfo, &r->info);
  std::memcpy(r->engineImage, in + kSlotEngineImage, kEngineImageSize);
}

// --- Zindle slot ---

void ResetZindleSlot(ZindleSlotRecord* r) { std::memset(static_cast<void*>(r), 0, sizeof(*r)); }

// Only the save time is converted to a fixed byte order; the other four stretches are raw copies.
// Nothing is cleared beforehand, so lead, gap and tail are what define the bytes around the time
// and the image.
void EncodeZindleSlot(const ZindleSlotRecord& r, uint8_t out[kZindleSlotSize]) {
  std::memcpy(out, r.lead, 8);
  StoreLE64(out + kZindleSaveTime, static_cast<uint64_t>(r.saveTime));
  std::memcpy(out + 16, r.gap, 5);
  std::memcpy(out + kZindleImage, r.image, kZindleImageSize);
  std::memcpy(out + kZindleImage + kZindleImageSize, r.tail, 3);
}

void DecodeZindleSlot(const uint8_t in[kZindleSlotSize], ZindleSlotRecord* r) {
  std::memcpy(r->lead, in, 8);
  r->saveTime = static_cast<int64_t>(LoadLE64(in + kZindleSaveTime));
  std::memcpy(r->gap, in + 16, 5);
  std::memcpy(r->image, in + kZindleImage, kZindleImageSize);
  std::memcpy(r->tail, in + kZindleImage + kZindleImageSize, 3);
}

// When the clock cannot be read, std::time gives -1, and that value is passed on as the time.
int64_t CurrentSaveTime() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace saves
