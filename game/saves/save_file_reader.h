#pragma once
// Reading the save files: checking them and bringing older versions up to the
// current one.
//
// Each reader takes the read buffer as the storage filled it (zeroed first,
// then the file's bytes at its start, so a short file leaves zeros behind its
// end) and the file's true length, which may exceed the buffer: such a file was
// not read whole and is refused.
//
// What is refused is refused whole, and the caller's record is then never
// filled from a half-read or stale buffer:
//   settings: over 940 bytes, a version other than 0 and 4-7, shorter than its
//             version's size (940, 40, 72, 72 bytes for 4-7), or a field out
//             of range (current slot outside 0-10, a language, a mode, a
//             volume not finite or outside 0-100, the best percent not finite
//             or outside 0-1, a flag byte other than 0 and 1) -> the defaults;
//   game slot: over 90,464 bytes, a version other than 4-7, shorter than its
//             version's size, or a description out of range (a valid byte
//             other than 0 and 1, percent not finite or outside 0-1, score not
//             finite or outside 0-kMaxScore, a play time not finite or
//             negative), or a version-7 record of valid 0 with anything but
//             zeros in its description or engine image -> the caller shows the
//             slot as damaged;
//   Zindle slot: over 8,216 bytes.
//
// Migration runs step by step, 4 -> 5 -> 6 -> 7 (save_migration.h holds the steps).

#include <cstddef>
#include <cstdint>

#include "game/saves/save_records.h"

namespace saves {

// The most a game can score: 1,000 a percent point and 5,000 for the whole
// game, with a margin for the rounding of the float sums.
inline constexpr float kMaxScore = 106000.0f;

enum class ReadOutcome : int32_t {
  kRead,      // the current version as it stood
  kMigrated,  // an older version brought up to date
  kEmpty,     // settings whose version word is 0: the defaults
  kRefused,   // see above; the record is not the file's
};

const char* DescribeOutcome(ReadOutcome outcome);

// buffer: kSettingsReadBufferSize bytes. out receives the block (the defaults
// when refused or empty). reason, when given, names why a file was refused.
ReadOutcome ReadSettingsBuffer(const uint8_t* buffer, uint64_t fileSize, int32_t defaultTextLanguage,
                               SaveSettingsBlock* out, const char** reason = nullptr);

// The 90,464-byte buffer a game-slot read works in: the storage reads into it
// and the migration steps rewrite it in place.
struct SlotReadBuffers {
  uint8_t file[kSlotReadBufferSize];
};

struct GameSlotReadResult {
  ReadOutcome outcome = ReadOutcome::kRefused;
  bool zindleFilled = false;  // the slot's Zindle part went into the empty Zindle slot
  const char* reason = nullptr;
};

// buffers->file holds the file. zindle: the Zindle slot of the same number, or
// null; an older slot's Zindle part fills it when it holds no game, with the
// game slot's save time. out is untouched when the file is refused.
GameSlotReadResult ReadGameSlotBuffer(SlotReadBuffers* buffers, uint64_t fileSize, GameSlotRecord* out,
                                      ZindleSlotRecord* zindle);

// The damaged mark a refused game slot shows: a reset record, valid 1, room 255.
void MarkGameSlotDamaged(GameSlotRecord* record);

// buffer: kZindleSlotSize bytes. out is untouched when refused.
ReadOutcome ReadZindleSlotBuffer(const uint8_t* buffer, uint64_t fileSize, ZindleSlotRecord* out);

// The same readers over plain bytes (tools, tests, fuzzing): the bytes are
// copied into a zeroed buffer of the reader's size first.
ReadOutcome ReadSettingsBytes(const uint8_t* data, size_t size, int32_t defaultTextLanguage, SaveSettingsBlock* out);
GameSlotReadResult ReadGameSlotBytes(const uint8_t* data, size_t size, SlotReadBuffers* buffers, GameSlotRecord* out,
                                     ZindleSlotRecord* zindle);
ReadOutcome ReadZindleSlotBytes(const uint8_t* data, size_t size, ZindleSlotRecord* out);

// True when every settings field lies in its range (see above).
bool SettingsInRange(const SaveSettingsBlock& block, const char** reason = nullptr);
// True when a game's description lies in its range (see above).
bool SlotInfoInRange(const SaveSlotInfo& info, const char** reason = nullptr);

}  // namespace saves
