// The frame snapshot's fill in the demo's hall (the ego, two verbs, the key
// and the door), beside a plain copy of the engine tables the fill reads
// (variables, bit variables, class and owner/state tables, palette, actor
// palettes, verb, room-object and inventory tables). The ratio of the two CPU
// times is what the fill costs beyond copying; the aim is at most 10.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/engine_tables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/palette.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace {

// Runs body on the engine job in the demo's hall.
void InHall(benchmark::State& state, void (*body)(benchmark::State&)) {
  vrask::test_support::RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  engine.Frames(4);
  if (!engine.OnEngine([&] { body(state); })) state.SkipWithError("the demo did not reach its hall");
}

void FillInTheHall(benchmark::State& state) {
  InHall(state, [](benchmark::State& s) {
    for (auto _ : s) vrask::ClassicFrameSnapshot::Fill();
    benchmark::DoNotOptimize(vrask::ClassicFrameSnapshot::Latest().sequence);
  });
}
BENCHMARK(FillInTheHall)->Unit(benchmark::kMicrosecond);

void CopyTheSameTables(benchmark::State& state) {
  InHall(state, [](benchmark::State& s) {
    const vrask::EngineTables& t = vrask::vraskState().tables;
    const uint8_t* tables[] = {t.variables, t.bitVariables, t.objectClasses, t.objectOwnerState,
                               t.verbs,     t.roomObjects,  t.inventory};
    std::vector<uint8_t> copy(64 * 1024);
    for (auto _ : s) {
      size_t at = 0;
      for (const uint8_t* table : tables) {
        const size_t n = vrask::RMEM_sizeof(table);
        std::memcpy(copy.data() + at, table, n);
        at += n;
      }
      std::memcpy(copy.data() + at, vrask::paletteState().currentPalette, 768);
      at += 768;
      for (int actor = 0; actor < vrask::kActorTableSize; ++actor) {
        std::memcpy(copy.data() + at, vrask::actorRecord(actor).actorPalette, 32);
        at += 32;
      }
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(CopyTheSameTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
