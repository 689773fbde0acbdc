#pragma once
// The persistent records of the shell: the settings block ("global.gsv"), the
// description of one game (SaveSlotInfo), the game-slot record
// ("savegame.000" to "savegame.010") and the earlier game's slot record
// ("savegame.100" to "savegame.110").
//
// Contents
//   sizes and offsets ........ every constant a reader, writer or builder shares
//   SaveSettingsBlock ......... 72 bytes; its options part has defaults
//   SaveSlotInfo .............. 344 bytes, inside each game slot
//   GameSlotRecord ............ 82,272 bytes: version, info, engine image
//   ZindleSlotRecord .......... 8,216 bytes: save time and interpreter image
//   slot numbers and names .... 0-10 game slots, 100-110 Zindle slots, 255 settings
//
// Files are little-endian and laid out as a 32-bit machine held the records;
// every record is encoded and decoded field by field (no struct ever lies over
// file bytes). Files are always written in the current version 7.

#include <cstddef>
#include <cstdint>

#include "game/services/running_game_record.h"

namespace saves {

// --- Sizes ---------------------------------------------------------------
inline constexpr int32_t kCurrentVersion = 7;
inline constexpr size_t kSettingsBlockSize = 72;
inline constexpr size_t kSlotInfoSize = 344;
inline constexpr size_t kEngineImageSize = 81920;
inline constexpr size_t kGameSlotSize = 82272;
inline constexpr size_t kZindleImageSize = 8192;
inline constexpr size_t kZindleSlotSize = 8216;
// Older forms, read only.
inline constexpr size_t kSettingsV4Size = 940;
inline constexpr size_t kSettingsV5Size = 40;
inline constexpr size_t kGameSlotV4Size = 86368;  // also version 5: a 4,096-byte Zindle image follows
inline constexpr size_t kGameSlotV6Size = 90464;  // an 8,192-byte Zindle image follows
inline constexpr size_t kOldZindleImageSize = 4096;
// Read buffers: the largest form read or produced on the way.
inline constexpr size_t kSettingsReadBufferSize = 940;
inline constexpr size_t kSlotReadBufferSize = 90464;

// --- Settings block offsets (version 7) ---------------------------------------
inline constexpr size_t kSetVersion = 0, kSetCurrentSlot = 4, kSetBestPercent = 8, kSetMusicVolume = 12,
                        kSetEffectsVolume = 16, kSetVoiceVolume = 20, kSetTextLanguage = 24, kSetCommentary = 28,
                        kSetRemasteredArt = 29, kSetHighlight = 30, kSetVoiceLanguage = 32, kSetSubtitles = 36,
                        kSetVerbBarRemastered = 37, kSetVerbBarClassic = 38, kSetMusicMode = 40, kSetEffectsMode = 44,
                        kSetProfileBits = 48, kSetMilestones = 64, kSetReserved = 68;
inline constexpr size_t kProfileBitsBytes = 16;
static_assert(kSetProfileBits + kProfileBitsBytes == kSetMilestones);
static_assert(kSetReserved + 1 + 3 == kSettingsBlockSize, "settings block: reserved byte, then 3 padding bytes");

// Settings of version 4 (940 bytes): where each field lay.
inline constexpr size_t kSetV4CurrentSlot = 8, kSetV4MusicVolume = 16, kSetV4EffectsVolume = 20,
                        kSetV4VoiceVolume = 24, kSetV4TextLanguage = 28, kSetV4Commentary = 32,
                        kSetV4RemasteredArt = 33, kSetV4Highlight = 34, kSetV4VoiceLanguage = 36,
                        kSetV4Subtitles = 40, kSetV4VerbBarRemastered = 41, kSetV4VerbBarClassic = 42,
                        kSetV4BestPercent = 936;
static_assert(kSetV4BestPercent + 4 == kSettingsV4Size);

// --- SaveSlotInfo offsets ------------------------------------------------------
inline constexpr size_t kInfoValid = 0, kInfoClassicArt = 1, kInfoSkipped = 2, kInfoRoom = 3, kInfoCollected = 4,
                        kInfoSpecial = 6, kInfoRepeat = 8, kInfoPadding10 = 10, kInfoScoreTime = 12, kInfoScore = 16, kInfoPlayTime = 20,
                        kInfoPenalties = 24, kInfoReveals = 28, kInfoScorePenalties = 32, kInfoCostumeBits = 36,
                        kInfoActorBits = 40, kInfoRemembered = 44, kInfoSaveTime = 64, kInfoPercent = 72,
                        kInfoLastRoomBit = 76, kInfoRoomBits = 77, kInfoInventoryBits = 98, kInfoBitVarBits = 244,
                        kInfoPadding342 = 342;
inline constexpr size_t kRememberedCount = 5, kRoomBitsBytes = 21, kInventoryBitsBytes = 146, kBitVarBitsBytes = 98;
static_assert(kInfoRemembered + 4 * kRememberedCount == kInfoSaveTime);
static_assert(kInfoRoomBits + kRoomBitsBytes == kInfoInventoryBits);
static_assert(kInfoInventoryBits + kInventoryBitsBytes == kInfoBitVarBits);
static_assert(kInfoBitVarBits + kBitVarBitsBytes == kInfoPadding342);
static_assert(kInfoPadding342 + 2 == kSlotInfoSize, "slot info: bit-variable bits, then 2 padding");

// --- Game slot offsets ---------------------------------------------------------
inline constexpr size_t kSlotVersion = 0, kSlotPadding = 4, kSlotInfo = 8, kSlotEngineImage = 352,
                        kSlotOldZindleImage = 82272;
static_assert(kSlotInfo + kSlotInfoSize == kSlotEngineImage);
static_assert(kSlotEngineImage + kEngineImageSize == kGameSlotSize);
static_assert(kSlotOldZindleImage + kOldZindleImageSize == kGameSlotV4Size);
static_assert(kSlotOldZindleImage + kZindleImageSize == kGameSlotV6Size);
static_assert(kGameSlotV6Size == kSlotReadBufferSize);
// Game slot of version 4: the header lay 4 bytes lower (offsets 4-67 hold
// what version 7 holds at 8-71); from 72 on the offsets agree.
inline constexpr size_t kSlotV4HeaderFrom = 4, kSlotV4HeaderTo = 68, kSlotV4HeaderShift = 4;

// --- Zindle slot offsets ---------------------------------------------------------
inline constexpr size_t kZindleLead = 0, kZindleSaveTime = 8, kZindleGap = 16, kZindleImage = 21,
                        kZindleTail = 8213;
static_assert(kZindleSaveTime + 8 + 5 == kZindleImage, "Zindle slot: save time, then 5 zero bytes");
static_assert(kZindleImage + kZindleImageSize == kZindleTail);
static_assert(kZindleTail + 3 == kZindleSlotSize, "Zindle slot: image, then 3 zero bytes");

// --- Slot numbers and names --------------------------------------------------------
inline constexpr int32_t kGameSlotCount = 11;        // 0 the autosave, 1-10 the player's
inline constexpr int32_t kZindleSlotBase = 100;      // Zindle slot n is number 100 + n
inline constexpr int32_t kSettingsSlot = 255;
inline constexpr uint8_t kDamagedRoom = 255;         // the room byte of a slot whose file was refused

// "global.gsv" for 255, else "savegame.%03i"; false when it does not fit size
// (which counts the terminator).
bool SlotFileName(int32_t slot, char* buffer, size_t size);

// --- Records ------------------------------------------------------------------------

struct SaveSettingsBlock {
  int32_t version = kCurrentVersion;
  int32_t currentSlot = 0;
  float bestPercent = 0.0f;          // fraction 0-1, kept as a maximum
  float musicVolume = 100.0f;        // 0-100
  float effectsVolume = 100.0f;
  float voiceVolume = 100.0f;
  int32_t textLanguage = 0;          // 0-4; -1: subtitles applied as off
  uint8_t commentary = 0;
  uint8_t remasteredArt = 1;
  uint8_t highlight = 1;
  int32_t voiceLanguage = 0;         // 0-4
  uint8_t subtitles = 0;
  uint8_t verbBarRemastered = 0;
  uint8_t verbBarClassic = 1;
  int32_t musicMode = 0;             // 0 follows the look, 1 classic, 2 remastered
  int32_t effectsMode = 0;
  uint8_t profileBits[kProfileBitsBytes] = {};
  uint32_t milestones = 0;
  uint8_t reserved = 0;              // carried through, never read
};

// The whole block at its defaults; the default text language is the system's
// (its voice language is 3 when that is 3, else 0).
void ResetSettings(SaveSettingsBlock* block, int32_t defaultTextLanguage);
// Only the options part (volumes, languages, flags, modes).
void ResetSettingsOptions(SaveSettingsBlock* block, int32_t defaultTextLanguage);
void EncodeSettings(const SaveSettingsBlock& block, uint8_t out[kSettingsBlockSize]);
void DecodeSettings(const uint8_t in[kSettingsBlockSize], SaveSettingsBlock* block);

// The play time and the look shown come from the running game's record, which
// the classic game task writes every frame.
struct SaveSlotInfo : RunningGameRecord {
  uint8_t valid = 0;
  uint8_t cutsceneSkipped = 0;
  uint8_t room = 0;
  uint16_t collectedObjects = 0;
  uint16_t specialObjects = 0;
  uint16_t repeatCount = 0;
  uint8_t padding10[2] = {};
  float scoreTime = 0.0f;
  float score = 0.0f;
  uint32_t penalties = 0;
  uint32_t hotspotReveals = 0;
  uint32_t scorePenalties = 0;
  uint32_t costumeGroupBits = 0;
  uint32_t actorBits = 0;
  uint32_t remembered[kRememberedCount] = {};
  int64_t saveTime = 0;
  float percent = 0.0f;
  uint8_t lastRoomBit = 0;
  uint8_t roomBits[kRoomBitsBytes] = {};
  uint8_t inventoryBits[kInventoryBitsBytes] = {};
  uint8_t bitVarBits[kBitVarBitsBytes] = {};
  uint8_t padding342[2] = {};
};

void EncodeSlotInfo(const SaveSlotInfo& info, uint8_t out[kSlotInfoSize]);
void DecodeSlotInfo(const uint8_t in[kSlotInfoSize], SaveSlotInfo* info);

struct GameSlotRecord {
  int32_t version = kCurrentVersion;
  uint8_t padding[4] = {};
  SaveSlotInfo info;
  uint8_t engineImage[kEngineImageSize] = {};  // the classic engine's own save image
};

void ResetGameSlot(GameSlotRecord* record);
void EncodeGameSlot(const GameSlotRecord& record, uint8_t out[kGameSlotSize]);
void DecodeGameSlot(const uint8_t in[kGameSlotSize], GameSlotRecord* record);

// The earlier game's slot. The bytes around the save time and the image are
// zero in files this program writes; they are carried as read.
struct ZindleSlotRecord {
  uint8_t lead[8] = {};
  int64_t saveTime = 0;
  uint8_t gap[5] = {};
  uint8_t image[kZindleImageSize] = {};  // the interpreter's image; first byte non-zero: in use
  uint8_t tail[3] = {};

  bool InUse() const { return image[0] != 0; }
};

void ResetZindleSlot(ZindleSlotRecord* record);
void EncodeZindleSlot(const ZindleSlotRecord& record, uint8_t out[kZindleSlotSize]);
void DecodeZindleSlot(const uint8_t in[kZindleSlotSize], ZindleSlotRecord* record);

// Seconds since 1970 as the C runtime's time() gives them, widened to 64 bits.
int64_t CurrentSaveTime();

}  // namespace saves

namespace saves {
// The classic engine numbers its save streams from 1: game slot n is its slot n + 1.
inline constexpr int32_t EngineSlotOfGameSlot(int32_t gameSlot) { return gameSlot + 1; }
inline constexpr int32_t GameSlotOfEngineSlot(int32_t engineSlot) { return engineSlot - 1; }
}  // namespace saves
