// Opcodes per second of the Zindle interpreter on an assembled arithmetic and
// branch loop, beside the same loop written in C++ over a uint16_t[256] of
// variables. The ratio of the two (from CPU time, printed at the end) is the
// interpreter's cost; the aim is within 20x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "bench/cpu_time_reporter.h"
#include "tools/zindle/zindle_test_data.h"
#include "zindle/fatal_error.h"
#include "zindle/scripts.h"
#include "zindle/zindle_state.h"

namespace {

constexpr int kIterations = 30000;
constexpr int kOpcodesPerIteration = 5;  // inc, set, add, add, if-ge

const char kLoop[] = R"(
script 1 file=1
  set v100, 0
loop:
  inc v100
  set v101, v100
  add v101, v100
  add v101, 7
  if-ge v100, 30000, @loop
  end-script
end
)";

void InterpretedLoop(benchmark::State& state) {
  const zindle_builder::ZindleData data = zindle_test::BuildGame(zindle_test::kOneRoomSource, kLoop);
  zindle_test::ScopedFolder folder;
  folder.Write(data);
  zindle::ZindleResetRecord();
  const bool normal = zindle::ZindleRunGuarded([&] {
    zindle_test::PrepareWithoutScripts();
    for (auto _ : state) {
      zindle::ZindleStartScript(1);
      benchmark::DoNotOptimize(zindle::zs().scripts.vars[101]);
    }
  });
  if (!normal || zindle::zs().scripts.vars[100] != kIterations) state.SkipWithError("the loop did not run to its end");
  state.SetItemsProcessed(state.iterations() * kIterations * kOpcodesPerIteration);
  zindle::ZindleResetRecord();
}
BENCHMARK(InterpretedLoop)->Unit(benchmark::kMillisecond);

void NativeLoop(benchmark::State& state) {
  uint16_t variables[256] = {};
  for (auto _ : state) {
    variables[100] = 0;
    do {
      variables[100] = static_cast<uint16_t>(variables[100] + 1);
      variables[101] = variables[100];
      variables[101] = static_cast<uint16_t>(variables[101] + variables[100]);
      variables[101] = static_cast<uint16_t>(variables[101] + 7);
      benchmark::DoNotOptimize(variables);
    } while (variables[100] < kIterations);
  }
  state.SetItemsProcessed(state.iterations() * kIterations * kOpcodesPerIteration);
}
BENCHMARK(NativeLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0;
  if (reporter.Ratio("InterpretedLoop", "NativeLoop", &ratio)) {
    std::printf("interpreted loop / native loop (CPU time): %.1fx\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
