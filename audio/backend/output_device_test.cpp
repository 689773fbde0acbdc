// The real SDL2 device, on SDL's disk driver: what the mixer plays lands in the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/audio_test_banks.h"
#include "audio/backend/system.h"
#include "tools/audio/signals.h"

namespace mixer {
namespace {

// Plays a short mono sine through a real output device whose driver writes to a file, then reads
// that file back and compares its left channel with the source samples.
TEST(OutputDevice, DiskDriverWritesTheTone) {
  audiotest::DataFolder folder;
  const std::string file = folder.Path() + "/out.raw";
  // SDL picks its audio driver when the audio subsystem starts, so both variables must be set
  // before Init.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  const std::vector<int16_t> tone = audiotools::MakeTone(audiotools::Wave::kSine, 440.0, 9600, 1, 48000, 0.5, false);
  folder.WriteBank("tone.fsb", {audiotest::PcmSound("tone", tone)});
  {
    System system;
    ASSERT_EQ(system.Init(16, OutputMode::kDevice), Result::kOk);
    ASSERT_EQ(system.ActiveOutput(), OutputMode::kDevice);
    Sound* bank = nullptr;
    ASSERT_EQ(system.CreateSound("tone.fsb", kLoopOff, &bank), Result::kOk);
    Channel channel;
    ASSERT_EQ(system.PlaySound(bank->GetSubSound(0), nullptr, false, &channel), Result::kOk);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (channel.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(channel.IsPlaying());
    // The channel can end while its last frames still await writing; 100 ms spans about four
    // 1024-frame buffers at 48 kHz.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");

  std::ifstream in(file, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t frames = raw.size() / 8;  // float stereo
  ASSERT_GE(frames, tone.size());
  std::vector<float> out(frames * 2);
  std::memcpy(out.data(), raw.data(), frames * 8);
  // The tone starts at a buffer boundary and comes back sample for sample.
  size_t start = 0;
  while (start < frames && out[start * 2 + 1] == 0.0f) ++start;
  // The search stops at the first nonzero right sample, taken as tone[1] because a sine starts at
  // zero.
  ASSERT_LE(start + tone.size(), frames);
  for (size_t i = 1; i < tone.size(); ++i) {
    // With i = 1 this reads frame start. Dividing by 32768 is exact in float, 16384 giving 0.5, so
    // strict equality can hold.
    ASSERT_EQ(out[(start - 1 + i) * 2], tone[i] / 32768.0f) << i;
  }
}

}  // namespace
}  // namespace mixer
