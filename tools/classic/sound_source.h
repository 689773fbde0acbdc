#pragma once
// Sound resources for the classic sound system, built from small readable
// sources (format: docs/formats/classic-sound.md): music and MIDI effects as
// "MDhd" and "MTrk" chunks (optionally inside "GMD "), digital effects as
// "WVhd" and "WVdt", and the digital effects file "classic/monster.sou".
// Every builder returns the contents of the "SOUN" block: the inner "SOU "
// chunk and its list of chunks.

#include <cstdint>
#include <string>
#include <vector>

namespace classic_builder {

// Compiles a music source; false with a message naming the line.
bool BuildMusicSound(const std::string& text, std::vector<uint8_t>* contents, std::string* error);

// A digital-effect record: 32-byte head (length at 27, rate code at 30), the
// samples, two zero bytes.
std::vector<uint8_t> MakeEffectRecord(const std::vector<uint8_t>& samples, uint8_t rateCode);
// A digital sound: "WVhd" with the priority at byte 4 and "WVdt" holding the record.
std::vector<uint8_t> MakeDigitalSound(const std::vector<uint8_t>& samples, uint8_t rateCode, uint8_t priority);
// The inner "SOU " chunk around a list of chunks.
std::vector<uint8_t> MakeSoundContents(const std::vector<uint8_t>& chunkList);
// One chunk: tag, big-endian length of the data, the data.
std::vector<uint8_t> MakeSoundChunk(uint32_t tag, const std::vector<uint8_t>& data);

// "classic/monster.sou" from effect records; offsets receives each record's file offset.
std::vector<uint8_t> BuildDigitalSoundFile(const std::vector<std::vector<uint8_t>>& records,
                                           std::vector<uint32_t>* offsets = nullptr);

}  // namespace classic_builder
