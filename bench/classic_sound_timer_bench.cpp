// The classic sound system's 3 ms timer step with 8 players on dense tracks,
// beside a loop that only decodes the same events from the same tracks. Both
// report items (events) per second; the ratio of their CPU time per event is
// what the sequencer, the players, the MIDI port and the held notes add to
// reading the tracks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_manager.h"
#include "classic/sound/sound_system.h"
#include "classic/sound/track_reader.h"
#include "runtime/byte_order.h"
#include "tools/classic/sound_source.h"

namespace {

constexpr int kPlayers = 8;
constexpr int kPeriods = 1000;                    // 1000 x 2.88 ticks
constexpr int64_t kTicks = kPeriods * 188743LL >> 16;

// A note every tick on one of four channels (two melodic, two percussion),
// each lasting 8 ticks, and a volume and a pan change every 12 ticks.
std::string denseTune(int seed) {
  std::string text = "track\n0 program ch=0 value=3\n0 program ch=1 value=4\n";
  for (int tick = 0; tick < 3200; ++tick) {
    const int ch = (tick + seed) % 4;
    text += std::to_string(tick) + " note ch=" + std::to_string(ch) + " key=" + std::to_string(36 + (tick * 7 + seed) % 48) +
            " vel=" + std::to_string(60 + tick % 60) + " len=8\n";
    if (tick % 12 == 0) {
      text += std::to_string(tick) + " control ch=" + std::to_string(ch) + " num=7 value=" + std::to_string(40 + tick % 80) + "\n";
      text += std::to_string(tick) + " control ch=" + std::to_string(ch) + " num=10 value=" + std::to_string(tick % 128) + "\n";
    }
  }
  return text;
}

std::vector<std::vector<uint8_t>>& sounds() {
  static std::vector<std::vector<uint8_t>> all = [] {
    std::vector<std::vector<uint8_t>> built;
    for (int i = 0; i < kPlayers; ++i) {
      std::vector<uint8_t> contents;
      std::string error;
      classic_builder::BuildMusicSound(denseTune(i), &contents, &error);
      std::vector<uint8_t> bytes(16, 0);
      std::memcpy(bytes.data() + 8, "SOUN", 4);
      qon::StoreBE32(bytes.data() + 12, static_cast<uint32_t>(contents.size() + 8));
      bytes.insert(bytes.end(), contents.begin(), contents.end());
      built.push_back(bytes);
    }
    return built;
  }();
  return all;
}

const uint8_t* lookup(int sound, uint32_t* size) {
  if (sound < 1 || sound > kPlayers) return nullptr;
  *size = static_cast<uint32_t>(sounds()[sound - 1].size());
  return sounds()[sound - 1].data();
}

// Events of one track up to the tick limit, decoded only.
int64_t decodeTrack(const vrask::TrackView& track, int64_t limit) {
  uint32_t position = 0;
  uint32_t delta = 0;
  int64_t time = 0;
  int64_t events = 0;
  if (!vrask::readTrackDelta(track, &position, &delta)) return 0;
  time = delta;
  while (time < limit) {
    vrask::TrackEvent event;
    if (vrask::readTrackEvent(track, &position, &event) != vrask::TrackRead::kEvent) break;
    benchmark::DoNotOptimize(event);
    ++events;
    if (!vrask::readTrackDelta(track, &position, &delta)) break;
    time += delta;
  }
  return events;
}

vrask::TrackView firstTrack(int sound) {
  // The chunk search of the sound system over the sound's bytes.
  const vrask::SoundChunk chunk = vrask::findSoundChunk(sound, vrask::sound_format::kTagMTrk, 0);
  return {chunk.data, chunk.length};
}

struct SoundSystemRun {
  SoundSystemRun() {
    SetClassicHostServices({&shell, nullptr, &audio});
    vrask::resetSoundSystem();
    record.soundData = &lookup;
    vrask::soundStartUp(record);
  }
  ~SoundSystemRun() {
    vrask::resetSoundSystem();
    SetClassicHostServices({});
  }
  HeadlessClassicShell shell;
  SilentClassicAudio audio;
  vrask::SoundInitRecord record;
};

int64_t eventsPerRun() {
  SoundSystemRun run;
  int64_t events = 0;
  for (int sound = 1; sound <= kPlayers; ++sound) events += decodeTrack(firstTrack(sound), kTicks);
  return events;
}

void TimerStepEightDensePlayers(benchmark::State& state) {
  const int64_t events = eventsPerRun();
  SoundSystemRun run;
  for (auto _ : state) {
    for (int sound = 1; sound <= kPlayers; ++sound) vrask::SoundCommand(8, sound);
    for (int period = 0; period < kPeriods; ++period) run.shell.timerCallback();
    vrask::SoundCommand(11);
  }
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(TimerStepEightDensePlayers)->Unit(benchmark::kMillisecond);

void DecodeTheSameEvents(benchmark::State& state) {
  const int64_t events = eventsPerRun();
  SoundSystemRun run;
  for (auto _ : state) {
    int64_t decoded = 0;
    for (int sound = 1; sound <= kPlayers; ++sound) decoded += decodeTrack(firstTrack(sound), kTicks);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(DecodeTheSameEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
