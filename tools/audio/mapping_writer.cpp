/*
 * Serialises mapping records into one flat array of fixed-size entries without a header or count,
 * so record i starts at i times the record size.
 */
#include "tools/audio/mapping_writer.h"

#include <algorithm>

#include "audio/audio_mapping_format.h"
#include "runtime/byte_order.h"

namespace audiotools {

bool WriteMapping(const std::vector<MappingRecord>& records, std::vector<uint8_t>* bytes, std::string* error) {
  // Filling with zeros first gives each shorter name its ending null and the padding behind it.
  bytes->assign(records.size() * audiomap::kRecordSize, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    const MappingRecord& r = records[i];
    uint8_t* out = bytes->data() + i * audiomap::kRecordSize;
    qon::StoreLE32(out + audiomap::kNumberOffset, r.number);
    if (r.emptySlot) {
      std::fill(out + audiomap::kNameOffset, out + audiomap::kNameOffset + audiomap::kNameSize, 0xFF);
      continue;
    }
    // A name as long as the field would leave no room for the ending null.
    if (r.name.size() >= audiomap::kNameSize || r.name.find('\0') != std::string::npos) {
      *error = "mapping name too long: \"" + r.name + "\"";
      return false;
    }
    std::copy(r.name.begin(), r.name.end(), out + audiomap::kNameOffset);
    qon::StoreLE32(out + audiomap::kFlagOffset, r.classicEffect);
  }
  return true;
}

}  // namespace audiotools
