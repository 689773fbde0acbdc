// The sprite batch on the recording GL layer: appending quads, and a whole
// frame of appends plus one flush (sort, vertex fill, upload, run-by-run
// draws). The recording layer's own cost (one string per GL call and a copy of
// every stream upload) is part of the flush figures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/render_type_descriptors.h"
#include "render/rnative_effect.h"
#include "runtime/resource_manager.h"
#include "tools/assets/effect_manifest.h"
#include "twodee/sprite_buffer.h"

namespace {

// The sprite effect's inputs, linked on the recording layer (compiles succeed).
constexpr const char* kManifest =
    "vertex sprite.vert\nfragment sprite.frag\nattribute Position\nattribute Color\nattribute TexCoord\n"
    "sampler clamp clamp linear linear nearest\n"
    "uniform World mat4\nuniform Projection mat4\nuniform BaseTexture texture 0\n"
    "uniform ColorMap mat4\nuniform ColorOffset vec4\n";

class BatchWorld {
 public:
  explicit BatchWorld(uint32_t textureCount) {
    Renderer::Init(&manager_);
    Assets::EffectManifest manifest;
    std::string error;
    std::vector<uint8_t> file;
    if (!Assets::ParseEffectManifest(kManifest, manifest, error) ||
        !Assets::EncodeEffect(manifest, "void main() {}", "void main() {}", file, error)) {
      error_ = error;
      return;
    }
    auto* effect = new Renderer::RNativeEffect();
    effect->GetProgram()->Build(file.data(), file.size());
    effect_ = manager_.AddByClass(Renderer::RNativeEffectType().GetName(), effect);
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
    for (uint32_t i = 0; i < textureCount; ++i)
      textures_.push_back(Renderer::CreateSurfaceResource(4, 4, 1, 4, pixels.data(), pixels.size()));
  }
  ~BatchWorld() {
    textures_.clear();
    effect_.Reset();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
  }
  bool Ready() const { return effect_.IsReady() && !textures_.empty(); }
  std::string error_;

  // count quads in a grid; the texture changes every `runLength` quads.
  void Fill(TwoDee::SpriteBuffer& buffer, uint32_t count, uint32_t runLength) {
    for (uint32_t i = 0; i < count; ++i) {
      const float x = static_cast<float>(i % 40) * 32.0f;
      const float y = static_cast<float>(i / 40) * 24.0f;
      const float depth = static_cast<float>((i * 7919u) % 1000u) / 1000.0f;
      buffer.AddSprite(x, y, x + 32.0f, y + 24.0f, depth, 0, 0, 1, 1, 1, 1, 1, 1,
                       textures_[(i / runLength) % textures_.size()]);
    }
  }

  Renderer::RecordingGlScope scope;
  qon::ResourceManager manager_{nullptr};
  qon::ResourceHandle effect_;
  std::vector<qon::ResourceHandle> textures_;
};

void BM_AppendSprites(benchmark::State& state) {
  BatchWorld world(1);
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  const auto count = static_cast<uint32_t>(state.range(0));
  TwoDee::SpriteBuffer buffer(count, 0, false, false);
  for (auto _ : state) {
    world.Fill(buffer, count, count);
    buffer.Clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AppendSprites)->Arg(1000);

// One frame: append, flush, clear. Args: sprites, texture run length, sort
// mode, extended (with a state change every 100 quads).
void BM_AppendAndFlush(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const auto runLength = static_cast<uint32_t>(state.range(1));
  const auto sortMode = static_cast<uint32_t>(state.range(2));
  const bool extended = state.range(3) != 0;
  BatchWorld world(8);
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  TwoDee::SpriteBuffer buffer(count, sortMode, extended, true);
  size_t draws = 0;
  for (auto _ : state) {
    if (extended) {
      for (uint32_t i = 0; i < count; i += 100) {
        Renderer::SetRenderState(Renderer::kStateBlend, (i / 100) & 1);
        world.Fill(buffer, count - i < 100 ? count - i : 100, runLength);
      }
    } else {
      world.Fill(buffer, count, runLength);
    }
    buffer.Flush(world.effect_);
    draws = world.scope.gl.calls.size();
    world.scope.gl.Reset();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["gl_calls"] = static_cast<double>(draws);
}
BENCHMARK(BM_AppendAndFlush)
    ->Args({1000, 1000, 0, 0})   // one texture: one draw
    ->Args({1000, 50, 0, 0})     // 20 texture runs
    ->Args({1000, 1, 0, 0})      // a texture change on every quad
    ->Args({1000, 1000, 1, 0})   // back-to-front sort
    ->Args({1000, 1000, 0, 1});  // extended records, ten state runs

}  // namespace

BENCHMARK_MAIN();
