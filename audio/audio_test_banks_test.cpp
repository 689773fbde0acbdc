/*
 * Gives audio tests a scratch data folder and synthetic banks to fill it with. Constructing a
 * DataFolder makes a temporary directory the working folder and starts the file system there;
 * destroying it undoes both and deletes the directory. The sound helpers build on one another to
 * describe samples in memory, and the write helpers turn such descriptions into bank files. The
 * working folder belongs to the whole process, so tests using this must not run side by side in
 * one process.
 */
#include "audio/audio_test_banks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "tools/audio/effect_names.h"
#include "tools/audio/mapping_writer.h"
#include "tools/audio/signals.h"

namespace audiotest {

namespace fs = std::filesystem;

DataFolder::DataFolder() {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a string literal.
  char pattern[] = "/tmp/zem-audio-XXXXXX";
  path_ = mkdtemp(pattern);
  previous_ = fs::current_path().string();
  fs::current_path(path_);
  qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
}

DataFolder::~DataFolder() {
  qon::FileSystem::Instance().Shutdown();
  fs::current_path(previous_);
  // With an error code, remove_all reports a failed deletion through it instead of throwing a
  // filesystem error, which would end the program when it left a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void DataFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  const fs::path path = fs::path(path_) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void DataFolder::WriteBank(const std::string& relative, const std::vector<audiotools::BankSound>& sounds) const {
  std::vector<uint8_t> bytes;
  std::string error;
  // A failed assertion marks the test failed and returns from this method only, so no file is
  // written but the caller carries on.
  ASSERT_TRUE(audiotools::WriteBank(sounds, &bytes, &error)) << error;
  Write(relative, bytes);
}

audiotools::BankSound PcmSound(const std::string& name, const std::vector<int16_t>& samples, int channels, int rate) {
  audiotools::BankSound sound;
  sound.name = name;
  sound.channels = channels;
  sound.rate = rate;
  sound.samples = samples;
  return sound;
}

audiotools::BankSound ConstantSound(const std::string& name, int16_t value, uint32_t frames, int rate) {
  return PcmSound(name, std::vector<int16_t>(frames, value), 1, rate);
}

audiotools::BankSound ToneSound(const std::string& name, double hertz, uint32_t frames, int channels, int rate,
                                mixer::Codec codec) {
  audiotools::BankSound sound = PcmSound(name, audiotools::MakeTone(audiotools::Wave::kSine, hertz, frames, channels, rate, 0.5, false),
                                         channels, rate);
  sound.codec = codec;
  return sound;
}

void WriteClientBanks(const DataFolder& folder) {
  std::vector<audiotools::BankSound> effects;
  const std::vector<std::string> names = audiotools::StandardEffectNames();
  // 3600 frames at 8000 Hz last 450 ms. The values run 100, 101, 102 and so on, so a sample tells
  // which effect it came from.
  for (size_t i = 0; i < names.size(); ++i) effects.push_back(ConstantSound(names[i], static_cast<int16_t>(100 + i), 3600, 8000));
  folder.WriteBank("audio/orvelclient_sfx.fsb", effects);

  // Each line holds its own constant, which lets output be traced to a line and a language. The
  // names are mapping names from below with EN_ or DE_ in front.
  folder.WriteBank("audio/orvelclient_vo.fsb", {
      ConstantSound("EN_HRO_1_hall_1_1", 1000, 4800), ConstantSound("DE_HRO_1_hall_1_1", 2000, 4800),
      ConstantSound("EN_HRO_1_hall_1_2", 3000, 4800), ConstantSound("DE_HRO_1_hall_1_2", 4000, 4800),
      ConstantSound("EN_sfx_94", 5000, 4800), ConstantSound("DE_sfx_94", 6000, 4800)});

  std::vector<audiotools::BankSound> music;
  for (const char* side : {"Classic", "HQ"}) {
    const std::string s = side;
    for (int part = 0; part < 4; ++part) {
      // One leading zero is enough for two digits because the parts stop at 3.
      const std::string p = "0" + std::to_string(part);
      music.push_back(ConstantSound(s + "_CONVHALL_" + p, 1000, 8 * 8000, 8000));
      music.push_back(ConstantSound(s + "_CONVHALL_" + p + "_12", 500, 8000, 8000));
    }
    music.push_back(ConstantSound(s + "_MEDLEY_00", 700, 8000, 8000));
    music.push_back(ConstantSound(s + "_MEDLEY_01", 700, 8000, 8000));
    music.push_back(ConstantSound(s + "_BOOKTOSS_00", 300, 8000, 8000));
    for (int layer : {7, 8, 9}) music.push_back(ConstantSound(s + "_BOOKTOSS_00_" + std::to_string(layer), 50, 8000, 8000));
    music.push_back(ConstantSound(s + "_CUE024_00", 600, 8000, 8000));
    music.push_back(ConstantSound(s + "_CUE024_00_99", 0, 0, 8000));  // a layer of no length
  }
  music.push_back(ConstantSound("HQ_MEDLEY_LOOP", 800, 8000, 8000));
  music.push_back(ConstantSound("HQ_MEDLEY_LOOP_TV", 900, 8000, 8000));
  music.push_back(ConstantSound("HQ_MENU_TV_Ambience", 400, 8000, 8000));
  folder.WriteBank("audio/orvelclient_music.fsb", music);

  // At the default 48000 Hz these last about 167 ms and 500 ms.
  folder.WriteBank("audio/orvelclient_commentary.fsb", {ConstantSound("CMM_1001_commentary_1_1", 100, 8000),
                                                        ConstantSound("CMM_1001_commentary_1_2", 200, 24000)});

  std::vector<uint8_t> mapping;
  std::string error;
  // Number 4 is an effect name with a zero flag, so ParseAudioMapping hashes it as EN_sfx_94 and
  // DE_sfx_94, both present in the voice bank, while number 3 hashes as classic_sfx_12.
  ASSERT_TRUE(audiotools::WriteMapping({{1, "HRO_1_hall_1_1", 0, false},
                                        {2, "HRO_1_hall_1_2", 0, false},
                                        {3, "sfx_12", 1, false},
                                        {4, "sfx_94", 0, false},
                                        {5, "sfx_57", 1, false},
                                        {6, "sfx_90", 1, false}},
                                       &mapping, &error));
  folder.Write("audio/audiomapping.info", mapping);
}

}  // namespace audiotest
