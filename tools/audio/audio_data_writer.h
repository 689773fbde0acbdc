#pragma once
// The builder of the audio design-data blobs: a readable source (described in
// docs/formats/audio-data.md) into a tree of records, and a tree into blob
// bytes; and the way back from a validated blob, for round trips.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_data_blob.h"
#include "audio/audio_data_format.h"

namespace audiotools {

struct DataRecord;

// One field of a record, by the field's kind.
struct DataField {
  uint32_t value = 0;               // a value field
  bool hasText = false;             // an offset field: points at this text; none (0) when false
  std::string text;
  std::vector<DataRecord> records;  // an array field
};

struct DataRecord {
  audiodata::Record type = audiodata::kRecordCount;
  std::vector<DataField> fields;    // one per field of the type, in order
};

bool operator==(const DataField& a, const DataField& b);
bool operator==(const DataRecord& a, const DataRecord& b);

// A record of the type with every field empty (values 0, no texts, no records).
DataRecord EmptyRecord(audiodata::Record type);

// Parses a source holding one blob; its first word names the kind.
bool ParseAudioData(const std::string& text, audiodata::Kind* kind, DataRecord* root, std::string* error);

// The blob of a tree: the header at byte 0, each array's records placed when
// the walk reaches them, the texts (zero-terminated) after all records.
bool WriteAudioData(const DataRecord& root, std::vector<uint8_t>* out, std::string* error);

// The tree of a validated blob's record.
DataRecord ReadAudioData(const AudioDataRecord& record);

}  // namespace audiotools
