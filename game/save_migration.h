#pragma once
// The steps that bring an older save file up to the next version. Each step
// reads one whole record and writes a fresh one (the output is cleared first),
// so nothing of an earlier step's buffer leaks into the next.

#include <cstdint>

#include "game/save_records.h"

namespace saves {

// Settings, in and out kSettingsReadBufferSize bytes.
void MigrateSettings4To5(const uint8_t* in, uint8_t* out);  // only offsets 0-39 go on
void MigrateSettings5To6(const uint8_t* in, uint8_t* out);  // text language becomes 0
void MigrateSettings6To7(const uint8_t* in, uint8_t* out);  // effects mode becomes 0

// Game slots, in and out kSlotReadBufferSize bytes.
void MigrateGameSlot4To5(const uint8_t* in, uint8_t* out);  // the header moves up 4 bytes
void MigrateGameSlot5To6(const uint8_t* in, uint8_t* out);  // the Zindle image grows to 8,192 bytes
void MigrateGameSlot6To7(const uint8_t* in, uint8_t* out);  // the Zindle image stays behind in `in`

}  // namespace saves
