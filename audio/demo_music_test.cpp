// The demo's room themes as a player hears them: the classic sound system
// plays the room's music sound on its 3 ms timer (stepped by hand) and drives
// the audio client over the demo's own banks, whose mix is pulled in manual
// mode. A theme must never fall silent while it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_test_banks.h"
#include "audio/classic_audio_services.h"
#include "audio/orvel_client_impl.h"
#include "classic/sound/sound_test_fixture.h"
#include "tools/audio/audio_source.h"

namespace audiotest {
namespace {

std::string readDemoFile(const std::string& name) {
  std::ifstream in(std::string(ZEM_DEMO_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr int kStartSound = 8;
constexpr int kMusicCommand = 256;  // + the music driver's command
constexpr int kSpeed = 6, kVolume = 2, kTrigger = 14, kDefer = 15;
constexpr uint32_t kFramesPerStep = mixer::kOutputRate * 3 / 1000;  // one 3 ms timer period
constexpr int kStepsPerUpdate = 5;                                  // the client's tick, about every 15 ms

class DemoMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audiotools::AudioSource source;
    std::string error;
    ASSERT_TRUE(audiotools::ParseAudioSource(readDemoFile("demo.audio"), ZEM_DEMO_DIR, &source, &error)) << error;
    ASSERT_TRUE(audiotools::WriteAudioSource(source, folder_.Path(), &error)) << error;
    client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
    ASSERT_TRUE(client_->Start());
    services_ = std::make_unique<ClassicAudioServicesOverClient>(client_.get());

    vrask::resetSoundSystem();
    SetClassicHostServices({&shell_, nullptr, services_.get()});
    vrask::setSoundOutputs(&midi_, &digital_);
    vrask::sound_test::SoundTable::Current() = &table_;
    record_ = vrask::SoundInitRecord{};
    record_.soundData = &vrask::sound_test::SoundTable::Lookup;
  }
  void TearDown() override {
    vrask::resetSoundSystem();
    vrask::setSoundOutputs(nullptr, nullptr);
    SetClassicHostServices({});
    vrask::sound_test::SoundTable::Current() = nullptr;
    services_.reset();
    client_.reset();
  }

  // As the room's entry code does: starts the music sound and defers one
  // music command (with its sound and a value) to a marker of its track.
  void Start(int sound, const char* musicFile, int marker, int musicCommand, int value) {
    table_.Set(sound, vrask::sound_test::BuildMusic(readDemoFile(musicFile)));
    ASSERT_NE(vrask::soundStartUp(record_), -1);
    ASSERT_EQ(vrask::SoundCommand(kStartSound, sound), 0);
    ASSERT_EQ(vrask::SoundCommand(kMusicCommand + kTrigger, sound, marker), 0);
    ASSERT_EQ(vrask::SoundCommand(kMusicCommand + kDefer, kMusicCommand + musicCommand, sound, value), 0);
    ASSERT_EQ(vrask::SoundCommand(kMusicCommand + kDefer, -1), 0);
  }

  // Plays for the seconds given; returns the left side of the mix.
  std::vector<float> Play(double seconds) {
    const int steps = static_cast<int>(seconds * 1000 / 3);
    std::vector<float> left;
    left.reserve(static_cast<size_t>(steps) * kFramesPerStep);
    std::vector<float> block(kFramesPerStep * 2);
    for (int step = 0; step < steps; ++step) {
      if (!shell_.timerCallback) {
        ADD_FAILURE() << "the sound timer stopped";
        break;
      }
      shell_.timerCallback();
      client_->Mixer().Mix(block.data(), kFramesPerStep);
      for (uint32_t k = 0; k < kFramesPerStep; ++k) left.push_back(block[k * 2]);
      if (step % kStepsPerUpdate == 0) client_->Update();
    }
    return left;
  }

  // The longest run of 10 ms windows whose peak stays below -60 dBFS, in ms.
  static int LongestSilenceMs(const std::vector<float>& left, size_t fromFrame) {
    constexpr size_t kWindow = mixer::kOutputRate / 100;
    int longest = 0;
    int run = 0;
    for (size_t start = fromFrame; start + kWindow <= left.size(); start += kWindow) {
      float peak = 0.0f;
      for (size_t k = start; k < start + kWindow; ++k) peak = std::max(peak, std::fabs(left[k]));
      run = peak < 0.001f ? run + 10 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  DataFolder folder_;
  std::unique_ptr<OrvelClientImpl> client_;
  std::unique_ptr<ClassicAudioServicesOverClient> services_;
  HeadlessClassicShell shell_;
  vrask::RecordingMidiOutput midi_;
  vrask::RecordingDigitalOutput digital_;
  vrask::sound_test::SoundTable table_;
  vrask::SoundInitRecord record_;
};

// The garden's entry code defers a speed of three quarters to the theme's
// marker 2; the theme loops by a jump every eight beats, now 5.33 s apart.
TEST_F(DemoMusicTest, TheGardenThemeNeverFallsSilentInFortySeconds) {
  Start(21, "garden.music", 2, kSpeed, 96);
  const std::vector<float> left = Play(40.0);
  // The opening 0.25 s fade-in may start from silence.
  EXPECT_LT(LongestSilenceMs(left, mixer::kOutputRate / 2), 100);
}

// The hall's entry code defers a volume of 90 to marker 1; the theme jumps
// from part to part.
TEST_F(DemoMusicTest, TheHallThemeNeverFallsSilent) {
  Start(29, "hall.music", 1, kVolume, 90);
  const std::vector<float> left = Play(20.0);
  EXPECT_LT(LongestSilenceMs(left, mixer::kOutputRate / 2), 100);
}

}  // namespace
}  // namespace audiotest
