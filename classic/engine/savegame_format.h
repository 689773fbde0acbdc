#pragma once
// The savegame stream's constants, shared by the writer, the validator and the
// format page (docs/formats/classic-savegame.md). A savegame is one "SAVE"
// chunk holding "VARS", "SNDD" (full saves), one "GLOB" per saved resource and
// "USED". Chunk lengths are big-endian and include the 8-byte header; every
// other field is little-endian.

#include <cstdint>

#include "runtime/byte_order.h"

namespace vrask::savefmt {

inline constexpr uint32_t kTagSAVE = qon::MakeTag('S', 'A', 'V', 'E');
inline constexpr uint32_t kTagVARS = qon::MakeTag('V', 'A', 'R', 'S');
inline constexpr uint32_t kTagSNDD = qon::MakeTag('S', 'N', 'D', 'D');
inline constexpr uint32_t kTagGLOB = qon::MakeTag('G', 'L', 'O', 'B');
inline constexpr uint32_t kTagUSED = qon::MakeTag('U', 'S', 'E', 'D');

inline constexpr uint32_t kChunkHeader = 8;
inline constexpr int kDescriptionBytes = 40;        // 39 characters and a zero
// The version word is variable 122 x 256 + the layout version (16 bits).
inline constexpr uint16_t kLayoutVersion = 3;
inline constexpr int kVersionVariable = 122;
inline constexpr uint32_t kMaxSoundState = 20000;
inline constexpr int kMaxLockedSounds = 149;
inline constexpr uint32_t kGlobHeader = 8;          // u32 block size, u16 type, u16 number
inline constexpr uint32_t kUsedHeader = 8;          // u32 record length, u16 12, u16 1
inline constexpr uint16_t kUsedRecordType = 12;     // the record becomes temp resource 1 when loaded
inline constexpr uint16_t kUsedRecordNumber = 1;
inline constexpr int kMemorySlot = 0;               // kept in temp resource 3
inline constexpr int kKeepDataFileSlot = 999;       // leaves the data file's handle alone
inline constexpr int kMeasureSlot = 1000;           // counts the bytes a save takes
inline constexpr int kMemorySaveTemp = 3;
inline constexpr int kMessageStackTemp = 6;         // the one temp resource a savegame holds

}  // namespace vrask::savefmt
