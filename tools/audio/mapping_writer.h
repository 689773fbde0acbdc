#pragma once
// Writes "audio/audiomapping.info" records (audio/audio_mapping_format.h).

#include <cstdint>
#include <string>
#include <vector>

namespace audiotools {

struct MappingRecord {
  uint32_t number = 0;
  std::string name;            // at most 63 bytes
  uint32_t classicEffect = 0;  // non-zero: an effect with classic and remastered recordings
  bool emptySlot = false;      // written as a slot of 0xFF bytes that readers skip
};

bool WriteMapping(const std::vector<MappingRecord>& records, std::vector<uint8_t>* bytes, std::string* error);

}  // namespace audiotools
