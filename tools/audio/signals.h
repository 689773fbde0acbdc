#pragma once
// Generated test and demo signals, and 16-bit PCM WAV files.

#include <cstdint>
#include <string>
#include <vector>

namespace audiotools {

enum class Wave { kSine, kSquare, kSaw, kNoise };

// frames x channels interleaved samples of a tone at gain (0-1) with 5 ms
// fades at both ends (none when fade is false).
std::vector<int16_t> MakeTone(Wave wave, double hertz, uint32_t frames, int channels, int rate, double gain, bool fade = true);
std::vector<int16_t> MakeSweep(double fromHertz, double toHertz, uint32_t frames, int channels, int rate, double gain);

struct WavData {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;
};
bool ReadWav(const std::vector<uint8_t>& bytes, WavData* wav, std::string* error);  // 16-bit PCM only
std::vector<uint8_t> WriteWav(const WavData& wav);

}  // namespace audiotools
