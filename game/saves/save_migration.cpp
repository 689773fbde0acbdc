#include "game/saves/save_migration.h"

#include <cstring>

#include "runtime/byte_order.h"

namespace saves {

namespace {
void Copy32(uint8_t* out, size_t to, const uint8_t* in, size_t from) { std::memcpy(out + to, in + from, 4); }
}  // namespace

void MigrateSettings4To5(const uint8_t* in, uint8_t* out) {
  std::memset(out, 0, kSettingsReadBufferSize);
  qon::StoreLE32(out + kSetVersion, 5);
  Copy32(out, kSetCurrentSlot, in, kSetV4CurrentSlot);
  Copy32(out, kSetBestPercent, in, kSetV4BestPercent);
  Copy32(out, kSetMusicVolume, in, kSetV4MusicVolume);
  Copy32(out, kSetEffectsVolume, in, kSetV4EffectsVolume);
  Copy32(out, kSetVoiceVolume, in, kSetV4VoiceVolume);
  Copy32(out, kSetTextLanguage, in, kSetV4TextLanguage);
  out[kSetCommentary] = in[kSetV4Commentary];
  out[kSetRemasteredArt] = in[kSetV4RemasteredArt];
  out[kSetHighlight] = in[kSetV4Highlight];
  Copy32(out, kSetVoiceLanguage, in, kSetV4VoiceLanguage);
  out[kSetSubtitles] = in[kSetV4Subtitles];
  out[kSetVerbBarRemastered] = in[kSetV4VerbBarRemastered];
  out[kSetVerbBarClassic] = in[kSetV4VerbBarClassic];
}

void MigrateSettings5To6(const uint8_t* in, uint8_t* out) {
  // A version-5 block is the first 40 bytes of today's; music mode, profile
  // bits, milestones and the reserved byte start at 0 behind it.
  std::memset(out, 0, kSettingsReadBufferSize);
  std::memcpy(out, in, kSettingsV5Size);
  qon::StoreLE32(out + kSetVersion, 6);
  qon::StoreLE32(out + kSetTextLanguage, 0);
}

void MigrateSettings6To7(const uint8_t* in, uint8_t* out) {
  std::memset(out, 0, kSettingsReadBufferSize);
  std::memcpy(out, in, kSettingsBlockSize);
  qon::StoreLE32(out + kSetVersion, 7);
  qon::StoreLE32(out + kSetEffectsMode, 0);
}

void MigrateGameSlot4To5(uint8_t* r) {
  qon::StoreLE32(r + kSlotVersion, 5);
  std::memmove(r + kSlotV4HeaderFrom + kSlotV4HeaderShift, r + kSlotV4HeaderFrom, kSlotV4HeaderTo - kSlotV4HeaderFrom);
  std::memset(r + kSlotPadding, 0, kSlotV4HeaderShift);
  // Save time onwards, the engine image and the 4,096-byte Zindle image keep
  // their offsets; nothing behind them belongs to version 5.
  std::memset(r + kGameSlotV4Size, 0, kSlotReadBufferSize - kGameSlotV4Size);
}

void MigrateGameSlot5To6(uint8_t* r) {
  qon::StoreLE32(r + kSlotVersion, 6);
  std::memset(r + kSlotOldZindleImage + kOldZindleImageSize, 0, kZindleImageSize - kOldZindleImageSize);
}

void MigrateGameSlot6To7(uint8_t* r) { qon::StoreLE32(r + kSlotVersion, 7); }

}  // namespace saves
