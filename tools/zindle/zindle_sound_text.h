#pragma once
// Zindle sounds from a readable language (docs/formats/zindle-sound.md, "Sound
// language"): a priority and up to four channels of commands and notes, made
// into a sound record's data (from its byte 4).

#include <cstdint>
#include <string>
#include <vector>

namespace zindle_builder {

// channels[k]: channel k's text, empty for no data. False with the reason.
bool BuildSoundData(int priority, bool resumable, const std::vector<std::string>& channels, std::vector<uint8_t>* data,
                    std::string* error);

}  // namespace zindle_builder
