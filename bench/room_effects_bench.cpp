// A frame of the room effects on a real GL context: 32 animations (half of
// them scrolling, cut into four parts), 8 transition pictures and 32 hotspot
// highlights, updated, queued and flushed by their handlers through the
// effect-handler manager, against the very same sprites appended to one
// sprite buffer and flushed once. CPU time of the calling thread; the ratio
// (aim: at most 2) is printed at the end. Needs a display; without one both skip.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_gl_window.h"
#include "bench/cpu_time_reporter.h"
#include "classic/host/classic_frame_snapshot.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/texture_cache.h"
#include "runtime/thread_manager.h"
#include "scene/animation_handler.h"
#include "scene/custom_game_state_manager.h"
#include "scene/object_highlighting.h"
#include "scene/remaster_resource_types.h"
#include "scene/scene2d.h"
#include "scene/scene2d_test_support.h"
#include "scene/scene_test_support.h"
#include "scene/transition_handler.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_test_world.h"

namespace {

constexpr int kAnimations = 32;
constexpr int kTransitions = 8;
constexpr int kHotspots = 32;
constexpr float kSeconds = 1.0f / 60.0f;

// Frames and hotspot pictures spread over the room, four textures in turn.
std::string RoomSource() {
  // Builds the room as text for scene_test::LoadRoom. The room number 7 and the size 1822 x 985
  // appear again in EffectsWorld and in the render targets, so they have to be changed together.
  std::string text = "room 7 hall\npicture 1822 985\nclassic 320 144\nbackground 1822 985\n"
                     "part 0 0 textures/t0.png 0 0 1822 985\n";
  text += "frames Anim\n";
  for (int f = 0; f < 4; ++f) text += "frame 0 0 picture textures/t" + std::to_string(f) + ".png 0 0 64 32\n";
  text += "frames Fade\nframe 0 0 picture textures/t1.png 0 0 64 32\n";
  // Numbering starts at 1 because the names have to line up with the object numbers that
  // EffectsWorld puts in the snapshot. Hotspot 5 gets 50 * 5 = 250 and texture 5 % 4 = 1.
  for (int h = 1; h <= kHotspots; ++h) {
    text += "frames Hotspot_" + std::to_string(h) + "\nframe " + std::to_string(50 * h) + " 400 picture textures/t" +
            std::to_string(h % 4) + ".png 0 0 48 40\n";
  }
  text += "node GlobalsNode 0 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0x0040A0FF\n";
  for (int a = 0; a < kAnimations; ++a) {
    // Odd animations get the scrolling pair 2.0 4.0 and even ones 0 0, which makes 16 of each.
    // Animation 3 is written with 40 + 50 * 3 = 190.
    const bool scrolls = a % 2 == 1;
    text += "node AnimationNode " + std::to_string(a) + " 0 hash:Anim 12.0 " + std::to_string(40 + 50 * a) +
            ".0 100.0 0 0 " + std::to_string(a % 2) + " -1 0 0 1.0 1.0 1.0 0.8 0.6 0.4 " +
            (scrolls ? "2.0 4.0" : "0 0") + " 0 0 1.0 1.0\n";
  }
  // Kind 5: shown while a script that never runs is not running.
  for (int t = 0; t < kTransitions; ++t) {
    text += "node TransitionNode " + std::to_string(t) + " 0 hash:Fade -1 " + std::to_string(20 * t) +
            ".0 10.0 1.0 1.0 0 5 0 0 999 0.5 0.5\n";
  }
  return text;
}

class EffectsWorld {
 public:
  // A failure stores a message in error_ and returns early, leaving the scene unbuilt. Callers
  // must check Ready() before using anything else.
  EffectsWorld() {
    if (!world_.Ready()) {
      error_ = "the renderer's default resources did not load";
      return;
    }
    // Both benchmarks build a world in one process and the destructor leaves the thread manager
    // running, so the second world finds it initialized.
    if (!qon::ThreadManager::Instance().IsInitialized()) qon::ThreadManager::Instance().Initialize();
    // The room's resource types have to be known to the manager before LoadRoom asks for them.
    RegisterRemasterResourceTypes(&world_.Manager());
    for (int t = 0; t < 4; ++t) {
      scene_test::WriteSolidPng("textures/t" + std::to_string(t) + ".png", 64, 64, 0x80604000u | (0x20u << (t * 2)) | 0xFF);
    }
    std::string error;
    costumes_ = std::make_unique<scene_test::CostumeFiles>(&world_.Manager());
    host_.room = scene_test::LoadRoom(world_.Manager(), "hall", RoomSource(), &error);
    if (!host_.room.IsReady()) {
      error_ = "room: " + error;
      return;
    }
    // The snapshot is shared by the whole process, so it is cleared before this world fills it.
    vrask::ClassicFrameSnapshot::Reset();
    vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
    // Matches the number on the first line of RoomSource.
    snapshot.presentationRoom = 7;
    snapshot.ready = 1;
    snapshot.flags[vrask::kFlagUserInput] = 1;
    // Object numbers 1 to 32 pair with the Hotspot_ frames, and each object is marked selectable.
    for (int16_t h = 1; h <= kHotspots; ++h) {
      vrask::ClassicRoomObject object = scene_test::MakeObject(h, 0, 0);
      object.selectable = 1;
      snapshot.roomObjects.PushBack(object);
    }
    host_.revealHeld = true;
    Scene2d::ResetSharedRoom();
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    scene_->Update(snapshot);
    // The view has the size of the room picture and of the PixelTarget in both benchmarks.
    static constexpr float kView[2] = {1822.0f, 985.0f};
    scene_->SetupProjection(kView, kSeconds, snapshot, nullptr);
    // The host must know the scene before the manager is given the host, and Init comes before the
    // room's handlers are built.
    host_.scene = scene_.get();
    manager_.Init(&host_);
    manager_.BuildRoomHandlers(host_.room, scene_.get());
  }
  // Tears down from user to used: the handlers, then the scene, then the room and the costumes
  // that the scene was given. The manager's update runs after those releases and before the
  // texture cache goes.
  ~EffectsWorld() {
    manager_.Shutdown();
    scene_.reset();
    host_.room = qon::ResourceHandle();
    costumes_.reset();
    world_.Manager().Update();
    Renderer::TextureCache::DestroyInstance();
    vrask::ClassicFrameSnapshot::DestroyAll();
  }
  bool Ready() const { return error_.empty() && host_.room.IsReady(); }

  // One frame of the handlers: update, the queue's layer pass and their draw passes.
  void Frame() {
    manager_.Update(kSeconds);
    manager_.OnEndLayerObjects();
    manager_.DrawAfterBackground();
    manager_.DrawAfterObjects();
    manager_.DrawBeforeActors();
    manager_.DrawAfterActors();
  }

  // Every sprite the handlers queue in a frame, in draw order.
  std::vector<TwoDee::SpriteRecord> Sprites() {
    // One large step of half a second takes the place of many frames. The handlers keep this
    // state, so in BM_RoomEffectHandlers the timed frames start from it.
    manager_.Update(0.5f);  // the highlights fully in, the transitions shown
    manager_.OnEndLayerObjects();
    std::vector<TwoDee::SpriteRecord> sprites;
    // Records are copied out, so the list stays valid when the handlers later refill their
    // buffers.
    const auto take = [&](const TwoDee::SpriteBuffer& buffer) {
      for (uint32_t i = 0; i < buffer.GetCount(); ++i) sprites.push_back(buffer.GetRecord(i));
    };
    for (uint32_t h = 0; h < manager_.GetHandlerCount(); ++h) {
      // dynamic_cast gives null for other kinds of handler, so handlers of none of the three types
      // add nothing to the list.
      if (auto* a = dynamic_cast<AnimationHandler*>(manager_.GetHandler(h))) {
        // Entries of layer 0 are taken before those of layer 1, whatever their order in the
        // handler. An entry with some other layer would be left out.
        for (uint32_t layer : {0u, 1u}) {
          for (uint32_t e = 0; e < a->GetEntryCount(); ++e) {
            if (a->GetEntry(e).node.layer == layer) take(*a->GetEntry(e).sprites);
          }
        }
      }
      if (auto* t = dynamic_cast<TransitionHandler*>(manager_.GetHandler(h))) {
        for (uint32_t e = 0; e < t->GetEntryCount(); ++e) take(*t->GetEntry(e).sprites);
      }
      if (auto* o = dynamic_cast<ObjectHighlighting*>(manager_.GetHandler(h))) take(*o->GetSprites());
    }
    return sprites;
  }
  const qon::Matrix4& Projection() const { return scene_->GetProjection(); }

  // Declared first and so destroyed last, after the scene, the costumes and the manager that rely
  // on its resource manager.
  TwoDee::Testing::TestWorld world_{true};
  std::string error_;
  std::unique_ptr<scene_test::CostumeFiles> costumes_;
  scene_test::RecordingHost host_;
  std::unique_ptr<Scene2d> scene_;
  CustomGameStateManager manager_;
};

void BM_RoomEffectHandlers(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false) == nullptr) return;
  // Built after the window is open, because the world's textures and default resources need a GL
  // context.
  EffectsWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  TwoDee::Testing::PixelTarget target(1822, 985);
  // Besides counting, this call advances the handlers to the state the loop is meant to measure,
  // so it has to stay ahead of the loop.
  const size_t sprites = world.Sprites().size();
  for (auto _ : state) {
    Renderer::Clear();
    world.Frame();
    // Both loops clear and finish each frame, so that cost weighs on both sides alike.
    Renderer::Finish();
  }
  state.counters["sprites"] = static_cast<double>(sprites);
}
BENCHMARK(BM_RoomEffectHandlers)->Unit(benchmark::kMicrosecond);

void BM_SameSpritesInOneBuffer(benchmark::State& state) {
  if (BenchGlWindow::Open(state, 64, 64, false) == nullptr) return;
  // A second world is built just to obtain the same sprite records and projection; its handlers do
  // not run in the timed loop.
  EffectsWorld world;
  if (!world.Ready()) {
    state.SkipWithError(world.error_.c_str());
    return;
  }
  TwoDee::Testing::PixelTarget target(1822, 985);
  const std::vector<TwoDee::SpriteRecord> sprites = world.Sprites();
  // Sized for exactly one frame of sprites and left unsorted, so the order of appending, which is
  // the handlers' draw order, is kept.
  TwoDee::SpriteBuffer buffer(static_cast<uint32_t>(sprites.size()), TwoDee::SpriteBuffer::kSortNone, false, true);
  const Renderer::Matrix16 projection = Renderer::ToMatrix16(world.Projection());
  for (auto _ : state) {
    Renderer::Clear();
    for (const TwoDee::SpriteRecord& r : sprites) {
      // Two opposite corners are enough only for upright rectangles; a rotated sprite would lose
      // its angle here. The four corner colours are passed on one by one.
      buffer.AddSpriteColors(r.corners[TwoDee::kTopLeft].x, r.corners[TwoDee::kTopLeft].y,
                             r.corners[TwoDee::kBottomRight].x, r.corners[TwoDee::kBottomRight].y, r.depth, r.u0, r.v0,
                             r.u1, r.v1, r.colours[0], r.colours[1], r.colours[2], r.colours[3], r.texture);
    }
    // The push and pop keep the projection from leaking into the next iteration's Clear.
    Renderer::PushRenderState();
    Renderer::SetMatrix(Renderer::kMatrixProjection, projection);
    buffer.Flush(Renderer::GetDefaultEffect(false, false));
    Renderer::PopRenderState();
    Renderer::Finish();
  }
  // Reported by both benchmarks, so the output shows whether the two sides drew equally many
  // sprites.
  state.counters["sprites"] = static_cast<double>(sprites.size());
}
BENCHMARK(BM_SameSpritesInOneBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  CpuTimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ratio = 0.0;
  // The names must match the registered functions. If no ratio can be formed, the line is left out
  // and the program still returns 0.
  if (reporter.Ratio("BM_RoomEffectHandlers", "BM_SameSpritesInOneBuffer", &ratio)) {
    std::printf("room effect handlers / one buffer (CPU time): %.2f (aim: at most 2)\n", ratio);
  }
  benchmark::Shutdown();
  return 0;
}
