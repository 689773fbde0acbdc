#pragma once
// Writes save files in any version the program reads (settings 4-7, game slots
// 4-7, Zindle slots), from the records the program itself uses, and reads the
// readable description the save_builder command takes.
//
// Description: one "key value" per line, '#' starts a comment.
//   record settings | game_slot | zindle_slot     (first)
//   version 4 | 5 | 6 | 7                         (settings and game slots; default 7)
//   then fields by name (see docs/formats/saves.md), e.g.
//     music_volume 80           text_language 2        profile_bit 17
//     valid 1  room 29          save_time 1700000000   room_bit 5
//     engine_byte 0 0xAB        zindle_byte 0 1        (offset, value)

#include <cstdint>
#include <string>
#include <vector>

#include "game/saves/save_records.h"

namespace save_builder {

using Bytes = std::vector<uint8_t>;

// A version's layout of the block (v4 940 bytes, v5 40, v6 and v7 72). Fields
// an older version lacks are not written; false for an unknown version.
bool WriteSettings(const saves::SaveSettingsBlock& block, int32_t version, Bytes* out);

// A version's layout of a game slot (v4 and v5 86,368 bytes with the first
// 4,096 bytes of zindleImage, v6 90,464 with all 8,192, v7 82,272 without).
bool WriteGameSlot(const saves::GameSlotRecord& record, const uint8_t* zindleImage, int32_t version, Bytes* out);

void WriteZindleSlot(const saves::ZindleSlotRecord& record, Bytes* out);

struct SaveDescription {
  enum class Kind { kSettings, kGameSlot, kZindleSlot } kind = Kind::kSettings;
  int32_t version = saves::kCurrentVersion;
  saves::SaveSettingsBlock settings;
  saves::GameSlotRecord slot;                          // large: keep descriptions on the heap
  uint8_t zindleImage[saves::kZindleImageSize] = {};  // the older game slots' Zindle part
  saves::ZindleSlotRecord zindle;
};

// False with a message naming the line when the text cannot be read.
bool ParseDescription(const std::string& text, SaveDescription* out, std::string* error);
bool BuildFile(const SaveDescription& description, Bytes* out, std::string* error);

}  // namespace save_builder
