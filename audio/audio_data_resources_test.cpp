/*
 * Tests that the three design-data types load well-formed blobs through a real resource manager
 * and refuse the rest. Readable sources are parsed and built into bytes, written into a scratch
 * data folder, then loaded by class name and path. The fixture registers the types before each
 * test and shuts the manager down after it, while the handles it collected still exist.
 */
#include "audio/audio_data_resources.h"

#include <gtest/gtest.h>

#include "audio/audio_data_blob.h"
#include "audio/audio_data_test_sources.h"
#include "audio/audio_test_banks.h"
#include "runtime/fixed_string.h"
#include "runtime/hash_name.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "tools/audio/audio_data_writer.h"

namespace audiotest {
namespace {

// Builds blob bytes from readable source. A parse or write failure is recorded against the running
// test without stopping it, so the returned bytes may then be empty.
std::vector<uint8_t> built(const char* source) {
  audiodata::Kind kind;
  audiotools::DataRecord tree;
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(audiotools::ParseAudioData(source, &kind, &tree, &error)) << error;
  EXPECT_TRUE(audiotools::WriteAudioData(tree, &bytes, &error)) << error;
  return bytes;
}

class AudioDataResources : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioDataResourceTypes(&manager_); }
  void TearDown() override { manager_.Shutdown(); }

  // The loaded blob of that class and name, or null when the load failed.
  const qon::ResourceBlob* Load(const char* className, const char* name) {
    // The handle is kept in the fixture so that the blob pointer returned below stays backed by a
    // live handle for the rest of the test.
    handles_.push_back(manager_.GetByClass(className, qon::String(name)));
    if (!manager_.LoadLocked(handles_.back(), qon::ResourceManager::kSynchronous)) return nullptr;
    return static_cast<const qon::ResourceBlob*>(handles_.back().Get());
  }

  DataFolder folder_;
  qon::ResourceManager manager_{nullptr};
  std::vector<qon::ResourceHandle> handles_;
};

TEST_F(AudioDataResources, EachTypeLoadsItsOwnKindWhole) {
  folder_.Write("audio/hall.soundbank", built(kSoundBankSource));
  folder_.Write("audio/waves.wavebank", built(kWaveBankSource));
  folder_.Write("audio/mix.settings", built(kSettingsSource));

  const qon::ResourceBlob* bank = Load(kAudioSoundBankDataClass, "audio/hall.soundbank");
  ASSERT_NE(bank, nullptr);
  EXPECT_STREQ(AudioDataHeader(*bank, audiodata::Kind::kSoundBank).Text(0), "Hall");
  const qon::ResourceBlob* waves = Load(kAudioWaveBankDataClass, "audio/waves.wavebank");
  ASSERT_NE(waves, nullptr);
  EXPECT_EQ(AudioDataHeader(*waves, audiodata::Kind::kWaveBank).Count(1), 3u);
  const qon::ResourceBlob* settings = Load(kAudioSettingsDataClass, "audio/mix.settings");
  ASSERT_NE(settings, nullptr);
  // Field 3 is the table4 array: "Curve" and "Flat" make two.
  EXPECT_EQ(AudioDataHeader(*settings, audiodata::Kind::kSettings).Count(3), 2u);

  qon::FixedString<255> printed;
  // handles_[0] is the sound bank, the first one loaded. Its key prints the registered lower-case
  // type name, while the type ids below hash the class name.
  handles_[0].GetEntry()->key.Print(printed);
  EXPECT_STREQ(printed.CStr(), "audiosoundbankdata://audio/hall.soundbank");
  EXPECT_EQ(AudioSoundBankDataType().GetTypeId(), qon::HashName("AudioSoundBankData"));
  EXPECT_EQ(AudioWaveBankDataType().GetTypeId(), qon::HashName("AudioWaveBankData"));
  EXPECT_EQ(AudioSettingsDataType().GetTypeId(), qon::HashName("AudioSettingsData"));
}

TEST_F(AudioDataResources, MissingShortOrMalformedFilesAreFailedLoads) {
  std::vector<uint8_t> cut = built(kSoundBankSource);
  cut.resize(100);  // arrays now run past the end
  folder_.Write("audio/cut.soundbank", cut);
  folder_.Write("audio/waves.wavebank", built(kWaveBankSource));

  EXPECT_EQ(Load(kAudioSoundBankDataClass, "audio/missing.soundbank"), nullptr);
  EXPECT_EQ(Load(kAudioSoundBankDataClass, "audio/cut.soundbank"), nullptr);
  EXPECT_FALSE(handles_.back().IsReady());
  // Each type checks its own layout: a wave bank does not pass as settings.
  EXPECT_EQ(Load(kAudioSettingsDataClass, "audio/waves.wavebank"), nullptr);
  // The same file loads under its own class, so the refusal above came from the layout check and
  // not from a bad file.
  EXPECT_NE(Load(kAudioWaveBankDataClass, "audio/waves.wavebank"), nullptr);
}

}  // namespace
}  // namespace audiotest
