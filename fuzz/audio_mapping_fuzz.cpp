// The audio mapping file from arbitrary bytes.
#include <cstdint>
#include <vector>

#include "audio/audio_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  AudioMappingMap map;
  ParseAudioMapping(bytes, &map);
  for (uint32_t i = 0; i < map.Count(); ++i) {
    if (map.ValueAt(i).nameOffset >= bytes.size()) __builtin_trap();  // names stay inside the file
  }
  return 0;
}
