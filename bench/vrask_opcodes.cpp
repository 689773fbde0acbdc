// Opcodes per second of the script interpreter on an assembled arithmetic and
// branch loop, beside the same loop written in C++ over the same 16-bit values.
// The C++ loop keeps its variables in memory as the engine does (a volatile
// table: every read and write reaches it), so the ratio of the two (from CPU
// time, printed at the end) is what interpreting costs, not what registers save.
// Aim: below 30x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "bench/cpu_time_reporter.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "tools/classic_asm/engine_test_data.h"

namespace {

constexpr int kIterations = 30000;
constexpr int kOpcodesPerIteration = 11;  // inc, push, push, mul, push, add, set, push, push, lt, jnz

const char kLoop[] = R"(
script 1 room=1
  push 0
  set v100
loop:
  inc v100
  push v100
  push 3
  mul
  push 7
  add
  set v101
  push v100
  push 30000
  lt
  jnz loop
  end_script
end
)";

void InterpretedLoop(benchmark::State& state) {
  vrask::resetWholeEngine();
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(kLoop));
  const vrask::EngineExit exit = vrask::runEngineJob([&] {
    vrask::readMaxsBlock();
    vrask::initHeap(512);
    vrask::readRoomNames();
    vrask::readIndex();
    for (auto _ : state) {
      vrask::startScript(1, 0, 0, nullptr);
      benchmark::DoNotOptimize(vrask::readVariable(101));
    }
  });
  if (exit.fatal) state.SkipWithError(exit.message.c_str());
  state.SetItemsProcessed(state.iterations() * kIterations * kOpcodesPerIteration);
  vrask::resetWholeEngine();
}
BENCHMARK(InterpretedLoop)->Unit(benchmark::kMillisecond);

void NativeLoop(benchmark::State& state) {
  volatile int16_t variables[128] = {};
  for (auto _ : state) {
    variables[100] = 0;
    do {
      variables[100] = static_cast<int16_t>(variables[100] + 1);
      variables[101] = static_cast<int16_t>(variables[100] * 3 + 7);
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
    std::printf("interpreted loop / native loop over a volatile variable table (CPU time): %.1fx (aim: < 30x)\n",
                ratio);
  }
  benchmark::Shutdown();
  return 0;
}
