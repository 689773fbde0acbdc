/*
 * Turns the raw bytes of the mapping file into map entries keyed by sound number. Each whole
 * record is filtered by its name field, then its name is hashed bare and again with the prefixes
 * its flag selects.
 */
#include "audio/audio_mapping.h"

#include <cstring>

#include "audio/audio_mapping_format.h"
#include "audio/format_text.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"

namespace {

// The run may start anywhere in the field, and another byte resets it: eleven 0xFF bytes, a zero
// and one more 0xFF do not make an empty slot.
bool isEmptySlot(const uint8_t* name) {
  uint32_t run = 0;
  for (uint32_t i = 0; i < audiomap::kNameSize; ++i) {
    run = name[i] == 0xFF ? run + 1 : 0;
    if (run >= audiomap::kEmptySlotRun) return true;
  }
  return false;
}

uint32_t hashFormatted(const char* format, const char* name) {
  char buffer[256];
  if (FormatText(buffer, sizeof(buffer), format, name) < 0) return 0;
  return qon::HashName(buffer);
}

}  // namespace

uint32_t ParseAudioMapping(const std::vector<uint8_t>& bytes, AudioMappingMap* map) {
  uint32_t inserted = 0;
  const size_t count = bytes.size() / audiomap::kRecordSize;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes.data() + i * audiomap::kRecordSize;
    const uint8_t* nameBytes = record + audiomap::kNameOffset;
    if (isEmptySlot(nameBytes)) continue;
    if (!std::memchr(nameBytes, 0, audiomap::kNameSize)) continue;  // no terminator: not a name
    const char* name = reinterpret_cast<const char*>(nameBytes);
    AudioMappingEntry entry;
    entry.nameOffset = static_cast<uint32_t>(i * audiomap::kRecordSize + audiomap::kNameOffset);
    entry.nameHash = qon::HashName(name);
    entry.classicEffect = qon::LoadLE32(record + audiomap::kFlagOffset) != 0 ? 1 : 0;
    entry.primaryHash = hashFormatted(entry.classicEffect ? "classic_%s" : "EN_%s", name);
    entry.germanHash = entry.classicEffect ? 0 : hashFormatted("DE_%s", name);
    const uint32_t number = qon::LoadLE32(record + audiomap::kNumberOffset);
    AudioMappingEntry* present = map->FindValue(number);
    if (present) {
      *present = entry;
    } else if (!map->Insert(number, entry).inserted) {
      // Goes on instead of stopping, since a later record can still replace a number already in
      // the map.
      continue;  // the map is full
    }
    // Replacements count too, so the total can exceed the number of map entries.
    ++inserted;
  }
  return inserted;
}
