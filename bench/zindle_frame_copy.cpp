// The Zindle frame's way to the host: expanding the composed view plane into
// the screen (ZindleBlitView) and copying the screen and palette out
// (ZindleCopyFrame), beside memcpy of the same bytes: the view's 40,960 screen
// bytes, then the 64,000 bytes of the screen and the 1,024 of the palette. The
// ratio (CPU time) is printed at the end; the aim is within 3x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/cpu_time_reporter.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/host_interface.h"
#include "zindle/room_view.h"
#include "zindle/zindle_state.h"

namespace {

void CopyOutAndBlitView(benchmark::State& state) {
  zindle::ZindleResetRecord();
  zindle::ZindleState& s = zindle::ZindleCreateState();
  zindle::ZindleHeapInit(0);
  zindle::ZindleRunGuarded([] { zindle::ZindleAllocViewBuffer(); });
  uint8_t* composed = zindle::ZindleViewBuffer() + zindle::kComposedPlane;
  for (int i = 0; i < zindle::kPlaneBytes; ++i) composed[i] = static_cast<uint8_t>(i * 37);
  s.view.first = 0;
  auto record = std::make_unique<zindle::ZindleFrameRecord>();
  for (auto _ : state) {
    zindle::ZindleBlitView();
    zindle::ZindleCopyFrame(record->words, &record->cursorVisible, record->screen, record->palette);
    benchmark::DoNotOptimize(record->screen[1000]);
  }
  state.SetBytesProcessed(state.iterations() * (zindle::kScreenBytes + 1024));
  zindle::ZindleResetRecord();
}
BENCHMARK(CopyOutAndBlitView)->Unit(benchmark::kMicrosecond);

void MemcpyOfTheSameBytes(benchmark::State& state) {
  std::vector<uint8_t> view(40960, 7), palette(1024, 3), screen(64000, 1), out(65024);
  for (auto _ : state) {
    std::memcpy(screen.data() + 16 * 320, view.data(), view.size());
    std::memcpy(out.data(), screen.data(), screen.size());
    std::memcpy(out.data() + 64000, palette.data(), palette.size());
    benchmark::DoNotOptimize(out[1000]);
  }
  state.SetBytesProcessed(state.iterations() * (zindle::kScreenBytes + 1024));
}
BENCHMARK(MemcpyOfTheSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0;
  if (reporter.Ratio("CopyOutAndBlitView", "MemcpyOfTheSameBytes", &ratio)) {
    std::printf("copy-out and blit / memcpy of the same bytes (CPU time): %.1fx\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
