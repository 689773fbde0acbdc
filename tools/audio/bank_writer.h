#pragma once
// Writes sound banks ("ZBNK", audio/backend/bank_format.h): sub-sounds from
// 16-bit samples, stored as PCM or encoded as Ogg Vorbis.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/backend/bank_format.h"

namespace audiotools {

struct BankSound {
  std::string name;                  // at most 63 bytes; unique by name hash within the bank
  mixer::Codec codec = mixer::Codec::kPcm16;
  int channels = 1;
  int rate = 48000;
  std::vector<int16_t> samples;      // interleaved
  float vorbisQuality = 0.3f;        // -0.1 to 1.0
};

// The whole bank file; false (with a reason) for a bad name, a duplicate name
// hash, an unsupported format or a failed encoding.
bool WriteBank(const std::vector<BankSound>& sounds, std::vector<uint8_t>* bytes, std::string* error);

// One Ogg Vorbis stream of the samples; false when the encoder refuses the format.
bool EncodeVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                  std::vector<uint8_t>* bytes);

}  // namespace audiotools
