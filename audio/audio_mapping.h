#pragma once
// The audio mapping: classic sound number -> AudioMappingEntry, read from the
// bytes of "audio/audiomapping.info".

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/sorted_map.h"

struct AudioMappingEntry {
  uint32_t nameOffset = 0;    // the record's name inside the kept file bytes
  uint32_t nameHash = 0;      // HashName(name)
  uint32_t primaryHash = 0;   // "classic_%s" for a classic effect, else "EN_%s"
  uint32_t germanHash = 0;    // "DE_%s" for a voice record, 0 for a classic effect
  uint8_t classicEffect = 0;  // 1 when the record's flag is non-zero
};

using AudioMappingMap = qon::SortedMap<uint32_t, AudioMappingEntry>;

// Inserts every record that is not an empty slot; a later record with the same
// number replaces the earlier one. Records whose name has no terminator in its
// 64 bytes are skipped. Returns the number of records inserted.
uint32_t ParseAudioMapping(const std::vector<uint8_t>& bytes, AudioMappingMap* map);
