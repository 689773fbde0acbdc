// The Zindle frame on its way to the screen: the shell's copy of the
// interpreter's frame (screen, palette and words) and its conversion into
// 5:6:5 pixels, beside a memcpy of 128,000 bytes (the 5:6:5 frame's size).
// The ratio (CPU time) is printed at the end; the aim is within 3x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "zindle/host/zindle_interpreter_service.h"
#include "bench/cpu_time_reporter.h"
#include "game/shell/zindle_frame_565.h"
#include "zindle/zindle_state.h"

namespace {

constexpr size_t kFrameBytes = 128000;

void CopyOutAndConvert(benchmark::State& state) {
  zindle::ZindleResetRecord();
  zindle::ZindleState& s = zindle::ZindleCreateState();
  for (int i = 0; i < zindle::kScreenBytes; ++i) s.host.screen[i] = static_cast<uint8_t>(i * 37);
  for (int i = 0; i < 256; ++i) s.host.palette[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  ZindleInterpreterService service;
  auto frame = std::make_unique<ZindleFrame>();
  std::vector<uint16_t> pixels(kZindleFramePixels);
  for (auto _ : state) {
    service.CopyFrame(frame.get());
    ConvertZindleFrameTo565(*frame, pixels.data());
    benchmark::DoNotOptimize(pixels[1000]);
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
  zindle::ZindleResetRecord();
}
BENCHMARK(CopyOutAndConvert)->Unit(benchmark::kMicrosecond);

void Memcpy128000(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 7), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to[1000]);
  }
  state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(Memcpy128000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0;
  if (reporter.Ratio("CopyOutAndConvert", "Memcpy128000", &ratio)) {
    std::printf("frame copy-out and 5:6:5 conversion / memcpy of 128,000 bytes (CPU time): %.1fx\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
