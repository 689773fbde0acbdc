// Validating a large room data file against copying its bytes (aim: at most
// 4x the copy's CPU time). The room holds 300 objects of 8 images with two
// layers each, 200 frame lists of 24 frames, 400 nodes and 200 programs:
// about 1.2 MB.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/cpu_time_reporter.h"
#include "scene/blob_load.h"
#include "scene/room_data_format.h"
#include "tools/remaster/room_source.h"

namespace {

// Generates a big room as source text, turns it into the binary form through the parser and the
// writer, and times the validator on those bytes against a plain copy of them. Room() builds the
// bytes once and both benchmarks read that one array, so their times describe the same data. main
// divides the two times.
std::vector<uint8_t> LargeRoom() {
  std::string source = "room 1 hall\npicture 1822 985\nbackground 1822 985\n";
  for (int i = 0; i < 8; ++i) source += "part 0 0 textures/rooms/hall_bg.dxt 0 0 256 256\n";
  for (int o = 0; o < 300; ++o) {
    source += "object " + std::to_string(o) + "\n";
    for (int i = 0; i < 8; ++i) {
      source += "image textures/rooms/hall_objects.dxt 0 0 64 64 10.5 20.5\n";
      source += "image-layer textures/rooms/hall_objects.dxt 0 0 8 8 1\n";
      source += "image-layer textures/rooms/hall_objects.dxt 0 0 8 8 2\n";
    }
    source += "node ObjectNode 0 " + std::to_string(o) + " 1\n";
  }
  for (int l = 0; l < 200; ++l) {
    source += "frames list" + std::to_string(l) + "\n";
    for (int f = 0; f < 24; ++f) source += "frame 1 2 picture textures/rooms/hall_frames.dxt 0 0 32 32\n";
  }
  // These 100 nodes join the 300 written with the objects above, which makes 400.
  for (int n = 0; n < 100; ++n) source += "node AnimationNode " + std::to_string(n) + " 1 2 3\n";
  for (int p = 0; p < 200; ++p) source += "program and (state 5) (or (script 7) (less (var 3) 5))\n";
  RoomSource room;
  std::string error;
  if (!ParseRoomSource(source, &room, &error)) std::fprintf(stderr, "%s\n", error.c_str());
  return WriteRoomData(room);
}

// The static is filled on the first call, which both benchmarks make ahead of their timed loop, so
// generating the room is not measured.
const std::vector<uint8_t>& Room() {
  static const std::vector<uint8_t> bytes = LargeRoom();
  return bytes;
}

void BM_ValidateRoom(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Room();
  for (auto _ : state) {
    std::string error;
    const bool valid = blob::ValidateBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "rooms/hall.room",
                                           room_data::ValidateRoomData, &error);
    if (!valid) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(valid);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ValidateRoom);

void BM_CopyRoomBytes(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Room();
  for (auto _ : state) {
    // The vector is allocated and freed in each iteration, so the copy's time includes that.
    std::vector<uint8_t> copy(bytes);
    benchmark::DoNotOptimize(copy.data());
    // Forces the copied bytes to count as written to memory; otherwise the compiler could drop the
    // copy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyRoomBytes);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto validate = reporter.times.find("BM_ValidateRoom");
  const auto copy = reporter.times.find("BM_CopyRoomBytes");
  // A run left out by a benchmark filter has no entry, and a zero copy time would be divided by,
  // so either one suppresses the line.
  if (validate != reporter.times.end() && copy != reporter.times.end() && copy->second > 0) {
    std::printf("room validation / copy time ratio: %.2fx (aim <= 4x), %zu bytes\n", validate->second / copy->second,
                Room().size());
  }
  return 0;
}
