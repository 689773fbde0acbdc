#pragma once
// Reading the audio design-data blobs (layouts in audio/audio_data_format.h).
//
// A blob is validated whole before anything reads it: every offset must land
// inside the blob, every array of a non-zero count must have an offset and
// its records must fit, and the records of all arrays together may not take
// more bytes than the blob holds (arrays of well-formed data never share
// bytes, so this also bounds the work on hostile data). The offsets stay as
// the file has them; AudioDataRecord resolves them on access.

#include <cstdint>
#include <string>

#include "audio/audio_data_format.h"

namespace qon {
class ResourceBlob;
}

// True when the bytes hold a well-formed blob of the kind; otherwise false
// with the first fault in error (field and byte position).
bool ValidateAudioData(audiodata::Kind kind, const uint8_t* data, uint32_t size, std::string* error);

// One record of a validated blob. Reading a field of the wrong kind, or past
// a count, is a programming error (asserted) and answers 0 or an empty record.
class AudioDataRecord {
 public:
  AudioDataRecord() = default;
  AudioDataRecord(const uint8_t* data, uint32_t size, audiodata::Record type, uint32_t position)
      : data_(data), size_(size), type_(type), position_(position) {}

  bool IsNull() const { return data_ == nullptr; }
  audiodata::Record Type() const { return type_; }
  uint32_t Position() const { return position_; }  // byte position in the blob

  uint32_t Value(int field) const;
  int64_t Target(int field) const;                          // byte position an offset points at; -1 for none
  const char* Text(int field) const;                        // zero-terminated text at the target; null without one
  uint32_t Count(int field) const;                          // records of an array field
  AudioDataRecord Element(int field, uint32_t index) const;  // index < Count

 private:
  uint32_t FieldAt(int field, audiodata::Field kind) const;  // byte position of the field, checked

  const uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  audiodata::Record type_ = audiodata::kRecordCount;
  uint32_t position_ = 0;
};

// The header record of a blob that passed ValidateAudioData for that kind.
AudioDataRecord AudioDataHeader(const qon::ResourceBlob& blob, audiodata::Kind kind);
