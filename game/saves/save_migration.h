#pragma once
// The steps that bring an older save file up to the next version. Settings
// steps read one whole record and write a fresh one (the output is cleared
// first). Game-slot steps rewrite the 90,464-byte record in place, which gives
// the same bytes without copying the 80 KB engine image three times: every byte
// a step does not carry over is zeroed, so nothing of the file behind the
// version's size or of an earlier step reaches the next.

#include <cstdint>

#include "game/saves/save_records.h"

namespace saves {

// Settings, in and out kSettingsReadBufferSize bytes.
void MigrateSettings4To5(const uint8_t* in, uint8_t* out);  // only offsets 0-39 go on
void MigrateSettings5To6(const uint8_t* in, uint8_t* out);  // text language becomes 0
void MigrateSettings6To7(const uint8_t* in, uint8_t* out);  // effects mode becomes 0

// Game slots, kSlotReadBufferSize bytes rewritten in place.
void MigrateGameSlot4To5(uint8_t* record);  // the header moves up 4 bytes
void MigrateGameSlot5To6(uint8_t* record);  // the Zindle image grows to 8,192 bytes
void MigrateGameSlot6To7(uint8_t* record);  // the Zindle image stays behind offset 82,272

}  // namespace saves
