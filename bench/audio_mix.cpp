// Mixing 10 s of 16 channels (8 Ogg Vorbis streams, 4 PCM sounds, 4 PCM
// sounds through the pitch shifter at 1.5, or at 1.0 to see the rest) in manual mode. The counter
// "x_real_time" is seconds of audio per second of process CPU time. Beside it, the parts that
// bound it: the eight Vorbis streams alone, and one pitch shifter on a stereo signal.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/backend/pitch_shifter.h"
#include "audio/backend/system.h"
#include "tools/audio/bank_writer.h"
#include "tools/audio/signals.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::string writeBank() {
  std::vector<audiotools::BankSound> sounds;
  for (int i = 0; i < 8; ++i) {
    audiotools::BankSound s;
    s.name = "music_" + std::to_string(i);
    s.codec = mixer::Codec::kVorbis;
    s.channels = 2;
    s.rate = 48000;
    s.samples = audiotools::MakeSweep(200.0 + 50 * i, 1200.0 + 50 * i, 48000 * 4, 2, 48000, 0.3);
    sounds.push_back(std::move(s));
  }
  for (int i = 0; i < 8; ++i) {
    audiotools::BankSound s;
    s.name = "pcm_" + std::to_string(i);
    s.channels = 2;
    s.samples = audiotools::MakeTone(audiotools::Wave::kSaw, 110.0 * (i + 1), 48000 * 2, 2, 48000, 0.2);
    sounds.push_back(std::move(s));
  }
  std::vector<uint8_t> bytes;
  std::string error;
  audiotools::WriteBank(sounds, &bytes, &error);
  const std::string path = (std::filesystem::temp_directory_path() / ("zem-bench-" + std::to_string(getpid()) + ".fsb")).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// state.range(0): the shifters' pitch in hundredths (100 passes the signal through).
void BM_MixSixteenChannels(benchmark::State& state) {
  const std::string path = writeBank();
  mixer::System system;
  system.Init(16, mixer::OutputMode::kManual);
  mixer::Sound* streams = nullptr;
  mixer::Sound* memory = nullptr;
  system.CreateSound(path.c_str(), mixer::kLoopNormal | mixer::kCreateStream, &streams);
  system.CreateSound(path.c_str(), mixer::kLoopNormal, &memory);
  std::vector<mixer::Sound*> streamBanks = {streams};
  for (int i = 1; i < 8; ++i) {  // a stream plays one sound at a time: one stream per channel
    mixer::Sound* more = nullptr;
    system.CreateSound(path.c_str(), mixer::kLoopNormal | mixer::kCreateStream, &more);
    streamBanks.push_back(more);
  }
  std::vector<mixer::Dsp*> shifters(4);
  for (mixer::Dsp*& dsp : shifters) {
    system.CreatePitchShift(&dsp);
    dsp->SetParameterFloat(mixer::Dsp::kFftSize, 4096.0f);
    dsp->SetParameterFloat(mixer::Dsp::kPitch, static_cast<float>(state.range(0)) / 100.0f);
    dsp->SetActive(true);
  }
  std::vector<float> block(1024 * 2);
  double audio = 0;
  double cpu = 0;
  for (auto _ : state) {
    std::vector<mixer::Channel> channels(16);
    for (int i = 0; i < 8; ++i) system.PlaySound(streamBanks[static_cast<size_t>(i)]->GetSubSound(i), nullptr, false, &channels[static_cast<size_t>(i)]);
    for (int i = 0; i < 8; ++i) {
      system.PlaySound(memory->GetSubSound(8 + i), nullptr, false, &channels[static_cast<size_t>(8 + i)]);
      if (i >= 4) channels[static_cast<size_t>(8 + i)].AddDsp(0, shifters[static_cast<size_t>(i - 4)]);
    }
    const double start = cpuSeconds();
    for (uint32_t done = 0; done < 480000; done += 1024) system.Mix(block.data(), 1024);
    cpu += cpuSeconds() - start;
    audio += 10.0;
    benchmark::DoNotOptimize(block.data());
    for (mixer::Channel& c : channels) c.Stop();
    system.Update();
  }
  state.counters["x_real_time"] = cpu > 0 ? audio / cpu : 0;
  system.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_MixSixteenChannels)->Arg(150)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

// The eight Vorbis streams of the mix alone: the codec's share, which no mixer work can go below.
void BM_MixEightVorbisStreams(benchmark::State& state) {
  const std::string path = writeBank();
  mixer::System system;
  system.Init(16, mixer::OutputMode::kManual);
  std::vector<mixer::Sound*> streamBanks;
  for (int i = 0; i < 8; ++i) {
    mixer::Sound* stream = nullptr;
    system.CreateSound(path.c_str(), mixer::kLoopNormal | mixer::kCreateStream, &stream);
    streamBanks.push_back(stream);
  }
  std::vector<float> block(1024 * 2);
  double audio = 0;
  double cpu = 0;
  for (auto _ : state) {
    std::vector<mixer::Channel> channels(8);
    for (int i = 0; i < 8; ++i) system.PlaySound(streamBanks[static_cast<size_t>(i)]->GetSubSound(i), nullptr, false, &channels[static_cast<size_t>(i)]);
    const double start = cpuSeconds();
    for (uint32_t done = 0; done < 480000; done += 1024) system.Mix(block.data(), 1024);
    cpu += cpuSeconds() - start;
    audio += 10.0;
    benchmark::DoNotOptimize(block.data());
    for (mixer::Channel& c : channels) c.Stop();
    system.Update();
  }
  state.counters["x_real_time"] = cpu > 0 ? audio / cpu : 0;
  system.Close();
  std::filesystem::remove(path);
}
BENCHMARK(BM_MixEightVorbisStreams)->Unit(benchmark::kMillisecond)->Iterations(2);

// One pitch shifter (FFT size 4096) on 10 s of a stereo signal at pitch 1.5, in mixer-sized blocks.
void BM_ShiftOneStereoSignal(benchmark::State& state) {
  std::vector<float> signal(480000 * 2);
  for (size_t i = 0; i < signal.size(); ++i) signal[i] = 0.3f * std::sin(static_cast<float>(i % 9600) * 0.0371f);
  mixer::PitchShifter shifter;
  shifter.SetFftSize(4096);
  shifter.SetPitch(1.5f);
  double audio = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double start = cpuSeconds();
    for (uint32_t done = 0; done < 480000; done += 1024) {
      shifter.Process(signal.data() + static_cast<size_t>(done) * 2, std::min(1024u, 480000 - done), 2);
    }
    cpu += cpuSeconds() - start;
    audio += 10.0;
    benchmark::DoNotOptimize(signal.data());
  }
  state.counters["x_real_time"] = cpu > 0 ? audio / cpu : 0;
}
BENCHMARK(BM_ShiftOneStereoSignal)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
