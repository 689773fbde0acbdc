#pragma once
// Test support shared by the audio tests (defined in audio_test_banks_test.cpp):
// a scratch data folder that is the working folder while it lives, with the
// runtime's file system up, and helpers that write banks into it.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio/bank_writer.h"

namespace audiotest {

class DataFolder {
 public:
  DataFolder();   // a fresh empty folder, entered, with the file system initialised
  ~DataFolder();  // leaves and removes it
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  const std::string& Path() const { return path_; }
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  void WriteBank(const std::string& relative, const std::vector<audiotools::BankSound>& sounds) const;

 private:
  std::string path_;
  std::string previous_;
};

audiotools::BankSound PcmSound(const std::string& name, const std::vector<int16_t>& samples, int channels = 1,
                               int rate = 48000);
audiotools::BankSound ConstantSound(const std::string& name, int16_t value, uint32_t frames, int rate = 48000);
audiotools::BankSound ToneSound(const std::string& name, double hertz, uint32_t frames, int channels = 1,
                                int rate = 48000, mixer::Codec codec = mixer::Codec::kPcm16);

// The client's four banks and mapping, small: every effect name of the effects
// bank (8 kHz, 450 ms), voice lines, cue parts with layers, menu streams and
// commentary. Layers are 1,000 ms long, parts 8,000 ms.
void WriteClientBanks(const DataFolder& folder);

}  // namespace audiotest
