#pragma once
// "audio/audiomapping.info": what each classic sound number means in the
// remaster. A plain run of 72-byte little-endian records, no header; the
// record count is the file size / 72 (a trailing partial record is ignored).
//   0  4  classic sound number (unsigned)
//   4 64  name, zero-terminated (a voice-line name without its language
//         prefix, or an effect name such as "sfx_12")
//  68  4  classic-effect flag: non-zero for an effect with a classic and a
//         remastered recording, 0 for a voice line or a language-specific sound
// A record whose name field holds twelve bytes 0xFF in a row is an empty slot.
// The reader (audio_mapping.cpp) and the writer (tools/audio) share this page;
// docs/formats/audio-mapping.md describes it.

#include <cstdint>

namespace audiomap {

inline constexpr uint32_t kRecordSize = 72;
inline constexpr uint32_t kNumberOffset = 0;
inline constexpr uint32_t kNameOffset = 4;
inline constexpr uint32_t kNameSize = 64;
inline constexpr uint32_t kFlagOffset = 68;
inline constexpr uint32_t kEmptySlotRun = 12;  // bytes 0xFF in a row that mark an empty slot
inline constexpr const char* kFileName = "audio/audiomapping.info";

}  // namespace audiomap
