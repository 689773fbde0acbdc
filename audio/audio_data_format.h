#pragma once
// The layouts of the three audio design-data blobs ("audiosettingsdata",
// "audiowavebankdata", "audiosoundbankdata"), shared by the reader
// (audio/audio_data_blob.h) and the builder (tools/audio/audio_data_writer.h).
// docs/formats/audio-data.md describes them.
//
// Every blob is little-endian and made of fixed-size records. A record is a
// row of 32-bit fields of three kinds:
//   value   carried as it is;
//   offset  signed, relative to the offset field's own byte position, 0 = none;
//   array   two fields: an unsigned count, then the offset of `count` records
//           of one kind laid end to end.
// The header record sits at byte 0. Nothing in the program reads these blobs
// after loading; the layouts only have to load safely.

#include <cstdint>

namespace audiodata {

enum class Field : uint8_t {
  kValue,   // 4 bytes
  kOffset,  // 4 bytes
  kArray,   // 8 bytes: count, offset
};

enum Record : uint8_t {
  kWaveBankHeader,
  kWave,
  kSettingsHeader,
  kSettingsTable1,
  kSettingsTable2,
  kSettingsTable3,
  kSettingsTable4,
  kSettingsSubRecord,
  kSoundBankHeader,
  kSound,
  kSoundReference,
  kSoundLayer,
  kLayerClip,
  kClipEntry,
  kLayerRecord20,
  kLayerRecord16,
  kLayerPair,
  kSoundGroup,
  kGroupEntry,
  kRecordCount,
};

inline constexpr int kMaxFields = 8;

struct FieldSpec {
  Field kind = Field::kValue;
  Record element = kRecordCount;  // the records of an array field
};

struct RecordSpec {
  const char* keyword;  // the record's word in the readable source
  uint32_t size;        // bytes
  int fieldCount;
  FieldSpec fields[kMaxFields];
};

namespace detail {
inline constexpr FieldSpec V{Field::kValue, kRecordCount};
inline constexpr FieldSpec O{Field::kOffset, kRecordCount};
constexpr FieldSpec A(Record element) { return FieldSpec{Field::kArray, element}; }
}  // namespace detail

// Indexed by Record.
inline constexpr RecordSpec kRecords[kRecordCount] = {
    // "audiowavebankdata": bank name, waves.
    {"wavebank", 12, 2, {detail::O, detail::A(kWave)}},
    {"wave", 12, 3, {detail::O, detail::V, detail::V}},
    // "audiosettingsdata": four tables.
    {"settings", 32, 4,
     {detail::A(kSettingsTable1), detail::A(kSettingsTable2), detail::A(kSettingsTable3), detail::A(kSettingsTable4)}},
    {"table1", 16, 4, {detail::O, detail::V, detail::V, detail::O}},
    {"table2", 16, 4, {detail::O, detail::V, detail::V, detail::V}},
    {"table3", 16, 4, {detail::O, detail::V, detail::V, detail::V}},
    {"table4", 12, 2, {detail::O, detail::A(kSettingsSubRecord)}},
    {"sub", 24, 6, {detail::O, detail::V, detail::V, detail::O, detail::V, detail::O}},
    // "audiosoundbankdata": bank name, sounds, groups.
    {"soundbank", 20, 3, {detail::O, detail::A(kSound), detail::A(kSoundGroup)}},
    {"sound", 32, 6, {detail::O, detail::O, detail::V, detail::V, detail::A(kSoundLayer), detail::A(kSoundReference)}},
    {"reference", 4, 1, {detail::O}},
    {"layer", 40, 6,
     {detail::V, detail::V, detail::A(kLayerClip), detail::A(kLayerRecord20), detail::A(kLayerRecord16),
      detail::A(kLayerPair)}},
    {"clip", 32, 7, {detail::O, detail::V, detail::V, detail::V, detail::O, detail::V, detail::A(kClipEntry)}},
    {"entry", 12, 3, {detail::O, detail::O, detail::V}},
    {"rec20", 20, 5, {detail::O, detail::V, detail::V, detail::V, detail::V}},
    {"rec16", 16, 4, {detail::O, detail::V, detail::V, detail::V}},
    {"pair", 8, 2, {detail::O, detail::O}},
    {"group", 20, 4, {detail::O, detail::O, detail::O, detail::A(kGroupEntry)}},
    {"member", 12, 3, {detail::O, detail::V, detail::V}},
};

constexpr uint32_t FieldBytes(Field kind) { return kind == Field::kArray ? 8u : 4u; }

// Byte position of a field inside its record.
constexpr uint32_t FieldPosition(Record record, int field) {
  uint32_t position = 0;
  for (int i = 0; i < field; ++i) position += FieldBytes(kRecords[record].fields[i].kind);
  return position;
}

constexpr bool LayoutsAddUp() {
  for (int r = 0; r < kRecordCount; ++r) {
    const Record record = static_cast<Record>(r);
    if (FieldPosition(record, kRecords[r].fieldCount) != kRecords[r].size) return false;
  }
  return true;
}
static_assert(LayoutsAddUp(), "every record's fields fill exactly its size");

// The three blob kinds and their header records.
enum class Kind : uint8_t { kSettings, kWaveBank, kSoundBank };
constexpr Record HeaderOf(Kind kind) {
  return kind == Kind::kSettings ? kSettingsHeader : kind == Kind::kWaveBank ? kWaveBankHeader : kSoundBankHeader;
}

}  // namespace audiodata
