#pragma once
// The two localization table files of a language, shared by the reader
// (game/text/localization.cpp) and the builder (tools/localization). Both are read
// whole, little-endian; a string offset is signed and counts from the offset
// field itself, 0 = none. docs/formats/localization.md describes them.
//
//   "localization/<code>.uitext.info": u32 pair count n, then n pairs of
//     (key offset, text offset); the strings follow the pairs.
//   "localization/<code>.speech.info": u32 record count n, then n records of
//     32 bytes (below); the strings follow the records.

#include <cstdint>

namespace localization_format {

inline constexpr int kLanguageCount = 5;
// Language index -> the code in file and asset names.
inline constexpr const char* kLanguageCodes[kLanguageCount] = {"en", "fr", "it", "de", "sp"};

inline constexpr char kTextTablePattern[] = "localization/%s.uitext.info";
inline constexpr char kSpeechTablePattern[] = "localization/%s.speech.info";

inline constexpr uint32_t kCountBytes = 4;
inline constexpr uint32_t kPairBytes = 8;
inline constexpr uint32_t kPairKeyOffset = 0;
inline constexpr uint32_t kPairTextOffset = 4;

inline constexpr uint32_t kSpeechRecordBytes = 32;
inline constexpr uint32_t kSpeechTextHash = 0;    // s32: HashTextKey of the classic text
inline constexpr uint32_t kSpeechTalkKey = 4;     // u32
inline constexpr uint32_t kSpeechGroup = 12;      // s16; commentary: node + 1000
inline constexpr uint32_t kSpeechVariant = 16;    // s16
inline constexpr uint32_t kSpeechLine = 18;       // s16; commentary: the part
inline constexpr uint32_t kSpeechEventName = 24;  // string offset
inline constexpr uint32_t kSpeechText = 28;       // string offset
// Bytes 8-11, 14-15 and 20-23 are not read; the builder writes zeros.

}  // namespace localization_format
