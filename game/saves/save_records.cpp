/*
 * Converts the save records to their little-endian file bytes and back, sets records to their
 * defaults and builds the file name for a slot number. An Encode or Decode function hands a
 * StoreFields or LoadFields object to a shared field template, so the object alone decides which
 * way the bytes move. No state is kept between calls. No function here opens a file or checks a
 * version, so bytes of an older layout must be migrated before they are decoded.
 */
#include "game/saves/save_records.h"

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
int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }
void StoreI32(uint8_t* p, int32_t v) { StoreLE32(p, static_cast<uint32_t>(v)); }
}  // namespace

bool SlotFileName(int32_t slot, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return false;
  const int written =
      slot == kSettingsSlot ? std::snprintf(buffer, size, "global.gsv") : std::snprintf(buffer, size, "savegame.%03i", slot);
  // snprintf returns the length the full name needs, without the terminator. "savegame.007" has 12
  // characters, so size 12 fails (12 >= 12) and size 13 passes.
  if (written < 0 || static_cast<size_t>(written) >= size) {
    // A cut name such as "savegame.00" could pass for a real one, so the buffer is emptied.
    buffer[0] = 0;
    return false;
  }
  return true;
}

// --- Field lists ---
//
// Each record's layout is written down once, as a list of (offset, field)
// pairs that a store pass and a load pass both walk: the encoder and the
// decoder cannot drift apart.

namespace {

// Writes fields at offsets from out without a bounds check; the buffer must span the whole record.
// The method names match those of LoadFields, which lets one template compile against both.
struct StoreFields {
  uint8_t* out;
  // Gives a nested record its own origin: after Shifted(8), offset 3 is byte 11 of the outer
  // record.
  StoreFields Shifted(size_t offset) const { return {out + offset}; }
  void U8(size_t offset, uint8_t v) const { out[offset] = v; }
  void U16(size_t offset, uint16_t v) const { StoreLE16(out + offset, v); }
  void U32(size_t offset, uint32_t v) const { StoreLE32(out + offset, v); }
  void I32(size_t offset, int32_t v) const { StoreI32(out + offset, v); }
  // The cast keeps the bit pattern, so -2 is stored as FE followed by seven FF bytes.
  void I64(size_t offset, int64_t v) const { StoreLE64(out + offset, static_cast<uint64_t>(v)); }
  void F32(size_t offset, float v) const { StoreLEFloat(out + offset, v); }
  void Bytes(size_t offset, const uint8_t* v, size_t count) const { std::memcpy(out + offset, v, count); }
};

// The methods take references, so the call that passes a field to be stored fills that field here.
// The reference type must match exactly: a field whose type differs from its method's does not
// compile.
struct LoadFields {
  const uint8_t* in;
  LoadFields Shifted(size_t offset) const { return {in + offset}; }
  void U8(size_t offset, uint8_t& v) const { v = in[offset]; }
  void U16(size_t offset, uint16_t& v) const { v = LoadLE16(in + offset); }
  void U32(size_t offset, uint32_t& v) const { v = LoadLE32(in + offset); }
  void I32(size_t offset, int32_t& v) const { v = LoadI32(in + offset); }
  void I64(size_t offset, int64_t& v) const { v = static_cast<int64_t>(LoadLE64(in + offset)); }
  void F32(size_t offset, float& v) const { v = LoadLEFloat(in + offset); }
  void Bytes(size_t offset, uint8_t* v, size_t count) const { std::memcpy(v, in + offset, count); }
};

// Block is the record, const when storing.
template <typename Io, typename Block>
void SettingsFields(const Io& io, Block& b) {
  // Bytes 31, 39 and 69 to 71 belong to no field. They are not listed, and a decode drops whatever
  // they hold.
  io.I32(kSetVersion, b.version);
  io.I32(kSetCurrentSlot, b.currentSlot);
  io.F32(kSetBestPercent, b.bestPercent);
  io.F32(kSetMusicVolume, b.musicVolume);
  io.F32(kSetEffectsVolume, b.effectsVolume);
  io.F32(kSetVoiceVolume, b.voiceVolume);
  io.I32(kSetTextLanguage, b.textLanguage);
  io.U8(kSetCommentary, b.commentary);
  io.U8(kSetRemasteredArt, b.remasteredArt);
  io.U8(kSetHighlight, b.highlight);
  io.I32(kSetVoiceLanguage, b.voiceLanguage);
  io.U8(kSetSubtitles, b.subtitles);
  io.U8(kSetVerbBarRemastered, b.verbBarRemastered);
  io.U8(kSetVerbBarClassic, b.verbBarClassic);
  io.I32(kSetMusicMode, b.musicMode);
  io.I32(kSetEffectsMode, b.effectsMode);
  io.Bytes(kSetProfileBits, b.profileBits, kProfileBitsBytes);
  io.U32(kSetMilestones, b.milestones);
  io.U8(kSetReserved, b.reserved);
}

template <typename Io, typename Info>
void SlotInfoFields(const Io& io, Info& s) {
  io.U8(kInfoValid, s.valid);
  io.U8(kInfoClassicArt, s.classicArt);
  io.U8(kInfoSkipped, s.cutsceneSkipped);
  io.U8(kInfoRoom, s.room);
  io.U16(kInfoCollected, s.collectedObjects);
  io.U16(kInfoSpecial, s.specialObjects);
  io.U16(kInfoRepeat, s.repeatCount);
  io.Bytes(kInfoPadding10, s.padding10, sizeof(s.padding10));
  io.F32(kInfoScoreTime, s.scoreTime);
  io.F32(kInfoScore, s.score);
  io.F32(kInfoPlayTime, s.playSeconds);
  io.U32(kInfoPenalties, s.penalties);
  io.U32(kInfoReveals, s.hotspotReveals);
  io.U32(kInfoScorePenalties, s.scorePenalties);
  io.U32(kInfoCostumeBits, s.costumeGroupBits);
  io.U32(kInfoActorBits, s.actorBits);
  // The last of the five lands at 44 + 4 * 4 = 60 and ends right where the save time starts, at
  // 64.
  for (size_t i = 0; i < kRememberedCount; ++i) io.U32(kInfoRemembered + 4 * i, s.remembered[i]);
  io.I64(kInfoSaveTime, s.saveTime);
  io.F32(kInfoPercent, s.percent);
  io.U8(kInfoLastRoomBit, s.lastRoomBit);
  io.Bytes(kInfoRoomBits, s.roomBits, kRoomBitsBytes);
  io.Bytes(kInfoInventoryBits, s.inventoryBits, kInventoryBitsBytes);
  io.Bytes(kInfoBitVarBits, s.bitVarBits, kBitVarBitsBytes);
  io.Bytes(kInfoPadding342, s.padding342, sizeof(s.padding342));
}

template <typename Io, typename Record>
void GameSlotFields(const Io& io, Record& r) {
  io.I32(kSlotVersion, r.version);
  io.Bytes(kSlotPadding, r.padding, sizeof(r.padding));
  SlotInfoFields(io.Shifted(kSlotInfo), r.info);
  io.Bytes(kSlotEngineImage, r.engineImage, kEngineImageSize);
}

template <typename Io, typename Record>
void ZindleSlotFields(const Io& io, Record& r) {
  // These five entries cover the whole slot: 8 + 8 + 5 + 8,192 + 3 = 8,216 bytes. The image starts
  // at the odd offset 21, which a bytewise copy handles.
  io.Bytes(kZindleLead, r.lead, sizeof(r.lead));
  io.I64(kZindleSaveTime, r.saveTime);
  io.Bytes(kZindleGap, r.gap, sizeof(r.gap));
  io.Bytes(kZindleImage, r.image, kZindleImageSize);
  io.Bytes(kZindleTail, r.tail, sizeof(r.tail));
}

}  // namespace

// --- Settings ---

void ResetSettingsOptions(SaveSettingsBlock* b, int32_t defaultTextLanguage) {
  // Version, current slot, best percent, profile bits, milestones and the reserved byte are left
  // alone, so options can be reset without losing progress.
  b->musicVolume = 100.0f;
  b->effectsVolume = 100.0f;
  b->voiceVolume = 100.0f;
  b->textLanguage = defaultTextLanguage;
  b->commentary = 0;
  b->remasteredArt = 1;
  b->highlight = 1;
  b->voiceLanguage = defaultTextLanguage == 3 ? 3 : 0;
  b->subtitles = 0;
  b->verbBarRemastered = 0;
  b->verbBarClassic = 1;
  b->musicMode = 0;
  b->effectsMode = 0;
}

void ResetSettings(SaveSettingsBlock* b, int32_t defaultTextLanguage) {
  *b = SaveSettingsBlock{};
  // The fresh block has text language 0; this call puts in the caller's default and the voice
  // language that goes with it.
  ResetSettingsOptions(b, defaultTextLanguage);
}

void EncodeSettings(const SaveSettingsBlock& b, uint8_t out[kSettingsBlockSize]) {
  // Without this the unlisted bytes would keep what the caller's buffer held, and equal blocks
  // could give different files.
  std::memset(out, 0, kSettingsBlockSize);
  SettingsFields(StoreFields{out}, b);
}

// Values are taken as they are, with no range check, and the version field is whatever the bytes
// say.
void DecodeSettings(const uint8_t in[kSettingsBlockSize], SaveSettingsBlock* b) { SettingsFields(LoadFields{in}, *b); }

// --- Slot info ---

void EncodeSlotInfo(const SaveSlotInfo& s, uint8_t out[kSlotInfoSize]) {
  std::memset(out, 0, kSlotInfoSize);
  SlotInfoFields(StoreFields{out}, s);
}

void DecodeSlotInfo(const uint8_t in[kSlotInfoSize], SaveSlotInfo* s) { SlotInfoFields(LoadFields{in}, *s); }

// --- Game slot ---

void ResetGameSlot(GameSlotRecord* r) {
  // The record is reset member by member, which needs no temporary of more than 80 KB on the
  // stack.
  r->version = kCurrentVersion;
  std::memset(r->padding, 0, sizeof(r->padding));
  r->info = SaveSlotInfo{};
  std::memset(r->engineImage, 0, kEngineImageSize);
}

void EncodeGameSlot(const GameSlotRecord& r, uint8_t out[kGameSlotSize]) {
  // Only the info part is cleared first; version, padding and engine image are written in full by
  // the field list.
  std::memset(out + kSlotInfo, 0, kSlotInfoSize);
  GameSlotFields(StoreFields{out}, r);
}

// Reads the first 82,272 bytes only, so a longer read buffer may be passed and its tail is
// ignored.
void DecodeGameSlot(const uint8_t in[kGameSlotSize], GameSlotRecord* r) { GameSlotFields(LoadFields{in}, *r); }

// --- Zindle slot ---

void ResetZindleSlot(ZindleSlotRecord* r) { std::memset(static_cast<void*>(r), 0, sizeof(*r)); }

// No clearing is needed, since the field list writes each byte of the slot.
void EncodeZindleSlot(const ZindleSlotRecord& r, uint8_t out[kZindleSlotSize]) { ZindleSlotFields(StoreFields{out}, r); }

void DecodeZindleSlot(const uint8_t in[kZindleSlotSize], ZindleSlotRecord* r) { ZindleSlotFields(LoadFields{in}, *r); }

// time() reports failure as -1, and that value is passed on unchanged.
int64_t CurrentSaveTime() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace saves
