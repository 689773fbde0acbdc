// One second of a classic music cue as the client plays it (cue 29 part 0:
// its Classic and HQ recordings, each with its layer, the parts through their
// pitch units, the fade-ins, the client's tick) against the same four streams
// played plainly on a bare mixer, both in one run. Ogg Vorbis, 48 kHz stereo.
//
// Counters: "cue_over_plain" is the cue's CPU time over the plain streams'
// (process CPU time, measured around the mixing only); "x_real_time" is
// seconds of audio per second of CPU for the cue. Arg 0: the pitch units at
// rest, as a jump leaves them; arg 1: the cue transposed by a fifth, so the
// units shift.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "audio/backend/system.h"
#include "audio/orvel_client_impl.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "tools/audio/bank_writer.h"
#include "tools/audio/signals.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

constexpr const char* kNames[] = {"Classic_CONVHALL_00", "Classic_CONVHALL_00_12", "HQ_CONVHALL_00",
                                  "HQ_CONVHALL_00_12"};
constexpr uint32_t kFrames = 48000;  // one second
constexpr uint32_t kBlock = 1024;

// A scratch data folder with the music bank, entered while it lives.
struct MusicFolder {
  std::string path;
  std::string previous;

  MusicFolder() {
    char pattern[] = "/tmp/zem-cue-bench-XXXXXX";
    path = mkdtemp(pattern);
    previous = std::filesystem::current_path().string();
    std::filesystem::create_directories(path + "/audio");
    std::vector<audiotools::BankSound> sounds;
    for (int i = 0; i < 4; ++i) {
      audiotools::BankSound s;
      s.name = kNames[i];
      s.codec = mixer::Codec::kVorbis;
      s.channels = 2;
      s.rate = 48000;
      const uint32_t frames = (i % 2 == 0 ? 4 : 2) * 48000;  // parts 4 s, layers 2 s
      s.samples = audiotools::MakeSweep(220.0 + 40 * i, 880.0 + 40 * i, frames, 2, 48000, 0.3);
      sounds.push_back(std::move(s));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!audiotools::WriteBank(sounds, &bytes, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    std::ofstream(path + "/audio/orvelclient_music.fsb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::current_path(path);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  }
  ~MusicFolder() {
    qon::FileSystem::Instance().Shutdown();
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// CPU seconds of one second of the four streams on a bare mixer.
double mixPlainly(mixer::System& system, std::vector<float>& block) {
  std::vector<mixer::Sound*> streams(4);
  std::vector<mixer::Channel> channels(4);
  for (int i = 0; i < 4; ++i) {
    system.CreateStream("audio/orvelclient_music.fsb", mixer::kMode2D | mixer::kLoopOff, &streams[static_cast<size_t>(i)]);
    system.PlaySound(streams[static_cast<size_t>(i)]->GetSubSound(i), nullptr, false, &channels[static_cast<size_t>(i)]);
  }
  const double start = cpuSeconds();
  for (uint32_t done = 0; done < kFrames; done += kBlock) system.Mix(block.data(), kBlock);
  const double cpu = cpuSeconds() - start;
  benchmark::DoNotOptimize(block.data());
  for (mixer::Sound* stream : streams) system.ReleaseSound(stream);
  system.Update();
  return cpu;
}

// CPU seconds of one second of the cue through the client.
double mixCue(OrvelClientImpl& client, std::vector<float>& block, bool transposed) {
  constexpr int64_t kPlayer = 1;
  client.StartMusicCue(kPlayer, 29);
  client.JumpMusicCue(kPlayer, 29, 0, 0.0f);
  if (transposed) client.SetMusicCueTranspose(kPlayer, 29, 1.5f);
  const double start = cpuSeconds();
  for (uint32_t done = 0; done < kFrames; done += kBlock) {
    client.Mixer().Mix(block.data(), kBlock);
    client.Update();
  }
  const double cpu = cpuSeconds() - start;
  benchmark::DoNotOptimize(block.data());
  client.StopAllMusicCues();
  client.StopMusicGroup();
  client.Update();
  return cpu;
}

void BM_CueAgainstPlainStreams(benchmark::State& state) {
  MusicFolder folder;
  mixer::System plain;
  plain.Init(16, mixer::OutputMode::kManual);
  auto client = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  client->Start();
  std::vector<float> block(kBlock * 2);
  double plainCpu = 0;
  double cueCpu = 0;
  for (auto _ : state) {
    plainCpu += mixPlainly(plain, block);
    cueCpu += mixCue(*client, block, state.range(0) != 0);
  }
  state.counters["cue_over_plain"] = plainCpu > 0 ? cueCpu / plainCpu : 0;
  state.counters["x_real_time"] = cueCpu > 0 ? static_cast<double>(state.iterations()) / cueCpu : 0;
  client.reset();
  plain.Close();
}
BENCHMARK(BM_CueAgainstPlainStreams)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
