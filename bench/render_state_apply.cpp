// The lazy state apply: a batch that draws with unchanged state should cost one
// hash of the 16-byte block, and a changed factor one hash plus one GL call.
#include <benchmark/benchmark.h>

#include "render/recording_gl_scope.h"
#include "render/render_state.h"

namespace {

void BM_ApplyUnchangedState(benchmark::State& state) {
  Renderer::RecordingGlScope scope;
  Renderer::ApplyRenderState(false);
  for (auto _ : state) benchmark::DoNotOptimize(Renderer::ApplyRenderState(false));
}
BENCHMARK(BM_ApplyUnchangedState);

void BM_ApplyOneChangedFactor(benchmark::State& state) {
  Renderer::RecordingGlScope scope;
  Renderer::ApplyRenderState(false);
  uint32_t factor = 0;
  for (auto _ : state) {
    Renderer::SetRenderState(Renderer::kStateDestinationFactor, (factor++ & 1) ? 5 : 1);
    benchmark::DoNotOptimize(Renderer::ApplyRenderState(false));
    if (scope.gl.calls.size() > 4096) scope.gl.Reset();
  }
}
BENCHMARK(BM_ApplyOneChangedFactor);

}  // namespace

BENCHMARK_MAIN();
