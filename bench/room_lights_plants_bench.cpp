// The point lights and the plant patches on a real GL context.
// - PointLightEffect::Render with eight lights and eight limb shapes, against
//   the same seven draws (shapes, five full-target quads, shapes) into
//   targets of the same sizes through the pass-through render-target shader:
//   what the lighting shaders cost over plain drawing (aim: at most 1.3).
// - A patch of 200 plants drawn by its handler, one draw per plant, against
//   the same 200 sprites flushed once through the plant shader (the ratio is
//   printed; each plant has its own phase, which one draw cannot give).
// CPU time of the calling thread. Needs a display; without one all skip.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_gl_window.h"
#include "bench/cpu_time_reporter.h"
#include "classic/host/classic_frame_snapshot.h"
#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_render_target.h"
#include "render/texture_cache.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "runtime/matrix4.h"
#include "runtime/thread_manager.h"
#include "scene/custom_game_state_manager.h"
#include "scene/plant_handler.h"
#include "scene/point_light_effect.h"
#include "scene/remaster_resource_types.h"
#include "scene/room_node_view.h"
#include "scene/scene2d_test_support.h"
#include "scene/scene_test_support.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"

namespace {

// Times two drawing jobs of the room scene, each against a plainer version of the same drawing,
// and prints the two CPU time ratios. LightsWorld loads a one-room scene on the current GL
// context, so each benchmark opens the window first and builds the world after it. The library may
// call a benchmark function several times to settle its iteration count; every call has a world of
// its own, and only the loop over the state is timed. main finds the results by function name, so
// a renamed benchmark needs its string there changed too.
constexpr float kW = 1822.0f, kH = 985.0f;
constexpr uint32_t kPlants = 200;

// The picture size repeats kW and kH, and the name of the frame list has to match the one Plants()
// hashes.
constexpr const char* kRoom =
    "room 7 garden\npicture 1822 985\nclassic 320 144\nbackground 1822 985\n"
    "part 0 0 textures/t0.png 0 0 64 64\n"
    "frames Fern\nframe 0 0 picture textures/t0.png 0 0 32 48\n";

class LightsWorld {
 public:
  // Each step rests on the ones before: the types are registered and the PNG is written before the
  // room that needs them is loaded, and the manager is initialised last, with a host that already
  // holds the room. A failure leaves its text in error_ and returns early, which Ready() reports.
  LightsWorld() {
    if (!world_.Ready()) {
      error_ = "the renderer's default resources did not load";
      return;
    }
    if (!qon::ThreadManager::Instance().IsInitialized()) qon::ThreadManager::Instance().Initialize();
    RegisterRemasterResourceTypes(&world_.Manager());
    scene_test::WriteSolidPng("textures/t0.png", 64, 64, 0x40A040FFu);
    std::string error;
    host_.room = scene_test::LoadRoom(world_.Manager(), "garden", kRoom, &error);
    if (!host_.room.IsReady()) {
      error_ = "room: " + error;
      return;
    }
    vrask::ClassicFrameSnapshot::Reset();
    manager_.Init(&host_);
  }
  // The manager shuts down first, then the room handle is dropped, and the resource manager's
  // update runs while the texture cache still exists. world_ is declared before the other members,
  // so it is destroyed after them.
  ~LightsWorld() {
    manager_.Shutdown();
    host_.room = qon::ResourceHandle();
    world_.Manager().Update();
    Renderer::TextureCache::DestroyInstance();
    vrask::ClassicFrameSnapshot::DestroyAll();
  }
  bool Ready() const { return error_.empty(); }

  PointLightEffect& Lights() {
    PointLightEffect& effect = *manager_.GetPointLightEffect();
    // The lights stand 200 apart, from x 200 for light 0, and the remainder deals out modes 0, 1,
    // 2, 0 and so on, so one run covers three modes.
    for (uint32_t i = 0; i < PointLightEffect::kLightCount; ++i) {
      effect.SetLightEnabled(i, true);
      effect.SetLightPosition(i, 200.0f * static_cast<float>(i + 1), 500.0f, 150.0f);
      effect.SetLightRadii(i, 100.0f, 400.0f);
      effect.SetLightMode(i, i % 3);
    }
    return effect;
  }
  // Eight limbs of 60 x 300 pixels across the room.
  static void AddLimbs(PointLightEffect& effect) {
    // Left edges run from 150 to 1550, so the last limb ends at 1610, inside the room.
    // BM_SevenPassThroughDraws repeats these rectangles, so a change here belongs there too.
    for (int i = 0; i < 8; ++i) {
      const float x = 150.0f + 200.0f * static_cast<float>(i);
      effect.AddActorLimb(1, 0, 0, x, 500.0f, x + 60.0f, 800.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                          &Renderer::GetWhiteTexture());
    }
  }

  // Fills the node by raw byte offsets, which have to agree with the layout PlantHandler reads.
  // fixture_ keeps the node and a second call replaces it, so each benchmark makes one handler per
  // world and declares it after the world, to be destroyed first.
  std::unique_ptr<PlantHandler> Plants() {
    scene_test::NodeBuilder node(room_node_types::Plant(), PlantHandler::kNodeBytes);
    node.Float(8, 900.0f).Float(12, 800.0f).Word(36, 7).Word(40, kPlants).Float(44, 1600.0f).Float(48, 200.0f);
    node.Float(52, 1.0f).Float(56, 2.0f).Float(60, 1.5f).Float(64, 0.1f).Float(76, 1.0f);
    // The five names fill bytes 16 to 35, right below the word at 36. All are the same list, so
    // the patch needs one texture.
    for (uint32_t v = 0; v < 5; ++v) node.Word(16 + 4 * v, qon::HashName("Fern"));
    fixture_ = {};
    fixture_.Add(node);
    return std::make_unique<PlantHandler>(&manager_, fixture_.source.nodes[0], 1.0f);
  }

  TwoDee::Testing::TestWorld world_{true};
  std::string error_;
  scene_test::RecordingHost host_;
  CustomGameStateManager manager_;
  scene_test::RoomFixture fixture_;
};

void BM_PointLightRender(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false) == nullptr) return;
  LightsWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  PointLightEffect& effect = world.Lights();
  for (auto _ : state) {
    effect.Update(1.0f / 60.0f);
    LightsWorld::AddLimbs(effect);
    effect.Render();
    Renderer::Finish();
  }
}
BENCHMARK(BM_PointLightRender)->Unit(benchmark::kMicrosecond);

// Sizes are cut to whole pixels: half of 985 is 492.5 and gives 492.
qon::ResourceHandle Target(float width, float height) {
  auto* target = new Renderer::RNativeRenderTarget(
      Renderer::SurfaceDesc{static_cast<uint32_t>(width), static_cast<uint32_t>(height), Renderer::kFormatRgba8, 0});
  return Renderer::AddRenderTarget(target);
}

qon::ResourceHandle SurfaceOf(const qon::ResourceHandle& target) {
  auto* native = static_cast<Renderer::RNativeRenderTarget*>(target.GetIfReady());
  return native != nullptr ? native->GetSurfaceHandle() : qon::ResourceHandle();
}

void BM_SevenPassThroughDraws(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false) == nullptr) return;
  LightsWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  const qon::ResourceHandle targets[7] = {Target(kW, kH),        Target(kW / 2, kH / 2), Target(kW / 4, kH / 4),
                                          Target(kW / 4, kH / 4), Target(kW / 4, kH / 4), Target(kW, kH),
                                          Target(kW, kH)};
  // The shapes are queued once per iteration and flushed twice, into targets 0 and 6, so they are
  // cleared by hand after the second flush. The quad buffer has room for one sprite and is
  // refilled for each pass without a Clear call.
  TwoDee::SpriteBuffer shapes(64, TwoDee::SpriteBuffer::kSortNone, false, false);
  TwoDee::SpriteBuffer quad(1, TwoDee::SpriteBuffer::kSortNone, false, true);
  const qon::ResourceHandle effect = Renderer::GetDefaultEffect(true, false);
  const Renderer::Matrix16 pixels = Renderer::ToMatrix16(qon::Matrix4::Orthographic(kW, kH));
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      const float x = 150.0f + 200.0f * static_cast<float>(i);
      shapes.AddSprite(x, 500.0f, x + 60.0f, 800.0f, 0.0f, 0, 0, 1, 1, 1, 1, 1, 1, Renderer::GetWhiteTexture());
    }
    Renderer::SetMatrix(Renderer::kMatrixProjection, pixels);
    Renderer::SetRenderTarget(targets[0]);
    Renderer::Clear();
    shapes.Flush(effect);
    for (int pass = 1; pass < 6; ++pass) {
      Renderer::SetRenderTarget(targets[pass]);
      // Pass 3, for example, draws target 2 into target 3. V runs from 1 down to 0, unlike that of
      // the shapes, because GL keeps the bottom row of a rendered texture first.
      quad.AddSprite(0, 0, kW, kH, 0, 0, 1, 1, 0, 1, 1, 1, 1, SurfaceOf(targets[pass - 1]));
      quad.Flush(effect);
    }
    Renderer::SetRenderTarget(targets[6]);
    Renderer::Clear();
    shapes.Flush(effect);
    shapes.Clear();
    Renderer::SetRenderTarget(qon::ResourceHandle());
    Renderer::Finish();
  }
}
BENCHMARK(BM_SevenPassThroughDraws)->Unit(benchmark::kMicrosecond);

void BM_PlantPatchOneDrawEach(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false) == nullptr) return;
  LightsWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  TwoDee::Testing::PixelTarget target(1822, 985);
  std::unique_ptr<PlantHandler> plants = world.Plants();
  for (auto _ : state) {
    plants->DrawBeforeActors();
    Renderer::Finish();
  }
  state.counters["plants"] = static_cast<double>(plants->GetPlants().size());
}
BENCHMARK(BM_PlantPatchOneDrawEach)->Unit(benchmark::kMicrosecond);

void BM_PlantPatchOneBatch(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false) == nullptr) return;
  LightsWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  TwoDee::Testing::PixelTarget target(1822, 985);
  std::unique_ptr<PlantHandler> plants = world.Plants();
  const qon::ResourceHandle effect = Renderer::GetEffect(PlantHandler::kEffect);
  TwoDee::SpriteBuffer buffer(kPlants, TwoDee::SpriteBuffer::kSortNone, false, true);
  for (auto _ : state) {
    // The sprites go in by the handler's own draw order and the buffer is not asked to sort, so
    // overlapping plants stack in that order.
    for (uint32_t index : plants->GetDrawOrder()) {
      const PlantHandler::Plant& p = plants->GetPlants()[index];
      const PlantHandler::Variant& v = plants->GetVariant(p.variant);
      // The position is the sprite's centre: a 32 x 48 variant at scale 1.5 reaches 24 to each
      // side and 36 up and down.
      const float hw = v.width * 0.5f * p.scale, hh = v.height * 0.5f * p.scale;
      buffer.AddSprite(p.x - hw, p.y - hh, p.x + hw, p.y + hh, 0.0f, v.uMin, v.vMin, v.uMax, v.vMax, 1, 1, 1, 1,
                       v.texture);
    }
    buffer.Flush(effect);
    Renderer::Finish();
  }
}
BENCHMARK(BM_PlantPatchOneBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0.0;
  if (reporter.Ratio("BM_PointLightRender", "BM_SevenPassThroughDraws", &ratio)) {
    std::printf("point-light render / seven pass-through draws (CPU time): %.2f (aim: at most 1.3)\n", ratio);
  }
  if (reporter.Ratio("BM_PlantPatchOneDrawEach", "BM_PlantPatchOneBatch", &ratio)) {
    std::printf("200 plants, one draw each / one batched draw (CPU time): %.2f\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
