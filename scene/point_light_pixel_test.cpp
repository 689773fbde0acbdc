// The point lights drawn on a real GL context (Xvfb with Mesa in the test
// run) into a 1822 x 985 scene target and read back: an actor near a light
// is brighter than one away from it, which shows the room's ambient level;
// the lighting passes work only around the actors' shapes and light them as
// passes over the whole targets do, at the reference size and smaller; and
// the lights stay where they are in the room when it scrolls.
//
// With a 1822 x 985 picture over a 320 x 144 room in a 1822 x 985 view, a
// picture pixel lands on the same target pixel (to within one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "render/pixel_counting_gl_api.h"
#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_render_target.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/point_light_effect.h"
#include "scene/scene2d.h"

namespace {

using scene_test::MakeActor;

// A black room with an ambient level of 0.4 and one white light at (1367,
// 650), 200 above the floor, full up to 150 pixels and gone at 500.
constexpr const char* kRoom = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/black.png 0 0 1822 985
node GlobalsNode 0 0.4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0x000000FF
node PointLightNode 0 0 1367.0 650.0 200.0 150.0 500.0 0.0 0xFFFFFFFF 0xFFFFFFFF 0 1.0
)";

// A black room two screens wide (640 classic units over 3644 pixels) with the
// ambient level of 0.4 and one white light at picture x `lightX`, as above.
std::string WideRoom(int number, float lightX) {
  return "room " + std::to_string(number) + R"( gallery
picture 3644 985
classic 640 144
background 3644 985
part 0 0 textures/black.png 0 0 3644 985
node GlobalsNode 0 0.4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0x000000FF
node PointLightNode 0 0 )" + std::to_string(lightX) + R"( 650.0 200.0 150.0 500.0 0.0 0xFFFFFFFF 0xFFFFFFFF 0 1.0
)";
}

class PointLightPixelTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    ASSERT_NO_FATAL_FAILURE(MakeWorld(true));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/black.png", 16, 16, 0x000000FF));
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/clear.png", 16, 16, 0x00000000));
    ASSERT_NO_FATAL_FAILURE(AddWhiteLimbEgo(1));
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
    Renderer::SetWindowedViewport({1822, 985, 4, 0});
    MakeTarget(1822, 985);
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    host_.scene = scene_.get();
    Snapshot().presentationRoom = 7;
    manager_.BuildRoomHandlers(host_.room, scene_.get());
  }
  // Enters another room as the Game does: a new scene, the handlers built.
  void Enter(int number, const std::string& source) {
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_.reset();
    ASSERT_NO_FATAL_FAILURE(UseRoom(source, "room" + std::to_string(number)));
    Snapshot().presentationRoom = number;
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    host_.scene = scene_.get();
    manager_.BuildRoomHandlers(host_.room, scene_.get());
  }
  void TearDown() override {
    // SetUp skipped without a display before it made the world: there is
    // nothing to take down, and no GL to call.
    if (world_ == nullptr) return;
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_.reset();
    Renderer::BindRenderTarget(nullptr);
    target_.reset();
    EffectHandlerTest::TearDown();
  }

  // The scene target at width x height, as the host reports it.
  void MakeTarget(uint32_t width, uint32_t height) {
    Renderer::BindRenderTarget(nullptr);
    target_ = std::make_unique<Renderer::RNativeRenderTarget>(
        Renderer::SurfaceDesc{width, height, Renderer::kFormatRgba8, 0});
    host_.sceneTargetWidth = width;
    host_.sceneTargetHeight = height;
    height_ = static_cast<int>(height);
  }

  // One frame as the Game runs it: the update, the queue phase, composition's
  // own lighting render, then the scene drawn into the scene target with the
  // actor effect the handlers handed over. `cover`: a transparent shape over
  // the whole room joins the light shapes first (it lights nothing, but the
  // passes then reach every pixel).
  void Frame(float seconds = 0.1f, const qon::ResourceHandle* cover = nullptr) {
    static constexpr float kView[2] = {1822.0f, 985.0f};
    host_.actorEffect = nullptr;
    scene_->Update(Snapshot());
    scene_->AdvanceActors(0, 100);
    manager_.Update(seconds);
    if (cover != nullptr) {
      manager_.GetPointLightEffect()->AddActorLimb(9, 0, 0, -1000.0f, -1000.0f, 2000.0f, 2000.0f, 0.0f, 0.0f, 0.0f,
                                                   1.0f, 1.0f, cover);
    }
    Renderer::BindRenderTarget(target_.get());
    scene_->SetupProjection(kView, seconds, Snapshot(), &manager_);
    manager_.DrawAfterObjects();
    Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::Clear();
    scene_->Draw(host_.actorEffect, &manager_);
  }

  // The bound scene target's pixel, rows top first.
  std::vector<int> Pixel(int x, int y) const {
    uint8_t rgba[4] = {};
    Renderer::Gl().ReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }
  // The bound scene target's pixels in rows y0 to y1 and columns x0 to x1 (top first).
  std::vector<uint8_t> Block(int x0, int y0, int x1, int y1) const {
    std::vector<uint8_t> rgba(static_cast<size_t>((x1 - x0) * (y1 - y0)) * 4);
    Renderer::Gl().ReadPixels(x0, height_ - y1, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  std::unique_ptr<Renderer::RNativeRenderTarget> target_;
  int height_ = 985;
  std::unique_ptr<Scene2d> scene_;
};

// Actor A stands at classic (240, 130), right under the light: picture pixels
// 1337-1397 by 589-889. Actor B at classic (40, 130), 1140 pixels away.
TEST_F(PointLightPixelTest, AnActorNearTheLightIsBrighterThanTheAmbientLevel) {
  Snapshot().actors.PushBack(MakeActor(2, 1, 240, 130));
  Snapshot().actors.PushBack(MakeActor(3, 1, 40, 130));
  Frame();
  ASSERT_EQ(host_.actorEffect, manager_.GetPointLightEffect());
  const std::vector<int> near = Pixel(1367, 650);
  const std::vector<int> far = Pixel(228, 650);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(far[c], 102, 8) << "ambient 0.4 only, channel " << c;
    EXPECT_GT(near[c], far[c] + 60) << "lit, channel " << c;
  }
  EXPECT_EQ(Pixel(1300, 650), (std::vector<int>{0, 0, 0})) << "the room beside the actor is not lit";
  // The next frame draws the same: the second render of each frame keeps the lightmap.
  Frame();
  const std::vector<int> again = Pixel(1367, 650);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(again[c], near[c], 2) << c;
}

// The passes work only where the shapes can reach: clears and draws of the
// lighting targets cost a small part of one whole target, not several. Yet
// the actor is lit exactly as when every pass covers its whole target (a
// transparent shape over the room forces that): what each pass reads around a
// pixel lies inside what the pass before it wrote. The frames before light the
// actor elsewhere, far and near, so that nothing left in the targets happens
// to be right and what they left is cleared.
// At the reference size and at the size a 1280 x 720 window shows the frame.
TEST_F(PointLightPixelTest, ThePassesWorkOnlyAroundTheShapesAndLightAsWholeTargetPassesDo) {
  Snapshot().actors.PushBack(MakeActor(2, 1, 40, 130));
  qon::ResourceHandle clear = Renderer::GetSurface("textures/clear.png");
  ASSERT_TRUE(world_->Manager().EnsureLoaded(clear));
  for (const auto& [width, height] : {std::pair{1822u, 985u}, std::pair{1280u, 692u}}) {
    SCOPED_TRACE(width);
    MakeTarget(width, height);
    Snapshot().actors[0].x = 40;
    Frame();  // the lighting targets are made at this size
    Frame();  // ... and each half of the lightmap has been cleared once
    // A step short of the light, each half of the targets: what this leaves
    // in them lies within the passes' reach around the next place.
    Snapshot().actors[0].x = 232;
    Frame();
    Frame();
    Snapshot().actors[0].x = 240;  // under the light
    Frame();
    // The actor's pixels (picture pixels 1337-1397 by 589-889) and a margin.
    const float s = static_cast<float>(width) / 1822.0f;
    const int x0 = static_cast<int>(1300 * s), x1 = static_cast<int>(1440 * s);
    const int y0 = static_cast<int>(560 * s), y1 = static_cast<int>(910 * s);
    const std::vector<uint8_t> around = Block(x0, y0, x1, y1);
    Frame(0.1f, &clear);
    const std::vector<uint8_t> whole = Block(x0, y0, x1, y1);
    int differ = 0, most = 0, lit = 0;
    for (size_t i = 0; i < around.size(); ++i) {
      const int d = std::abs(around[i] - whole[i]);
      differ += d > 1 ? 1 : 0;
      most = std::max(most, d);
      lit += (i % 4 != 3 && around[i] > 110) ? 1 : 0;
    }
    EXPECT_EQ(differ, 0) << "largest difference " << most;
    EXPECT_GT(lit, 1000) << "the block shows the lit actor";

    // Once the cover's light is cleared from both halves of the lightmap, a
    // frame's lighting costs a small part of one target.
    Frame();
    Frame();
    Renderer::PixelCountingGlApi counter(width, height);
    Renderer::SetGlApi(&counter);
    Frame();
    Renderer::SetGlApi(nullptr);
    const Renderer::RenderTargetRecord& scene = target_->Record();
    uint64_t lighting = 0, cleared = 0;
    for (const auto& [framebuffer, counts] : counter.PerTarget()) {
      if (framebuffer != scene.halves[0].framebuffer && framebuffer != scene.halves[1].framebuffer) {
        lighting += counts.drawn + counts.cleared;
        cleared += counts.cleared;
      }
    }
    EXPECT_LT(lighting, uint64_t{width} * height / 4) << "the lighting passes' pixels";
    // The actor stands still: the shapes' target and the lightmap are each
    // cleared only about him (his 60 x 300 picture pixels and a few target
    // pixels round them), not as far as the blurs reach.
    const uint64_t about = static_cast<uint64_t>((60 * s + 8) * (300 * s + 8));
    EXPECT_LE(cleared, 2 * about) << "the lighting targets' clears";
  }
}

// In the wide room a light lights the actor under it wherever the camera
// stands: the scrolled room's light at picture x 3189 stands over frame x
// 1367 once the camera has moved a screen (320 units, 1822 pixels) right, and
// the light at 1367 has left the frame then. The actor's classic x is the
// frame's 1367 in each case: 240, or 560 with the camera scrolled. The same
// in a smaller scene target (a 1280 x 720 window): the scroll stays in frame
// pixels while the lighting targets shrink.
TEST_F(PointLightPixelTest, TheLightsMoveWithTheRoomAsItScrolls) {
  struct Case {
    float lightX;
    int32_t camera;  // classic units the room has scrolled
    bool lit;
  };
  const Case cases[] = {{1367.0f, 0, true}, {3189.0f, 320, true}, {1367.0f, 320, false}, {3189.0f, 0, false}};
  int number = 20;
  for (const auto& [width, height] : {std::pair{1822u, 985u}, std::pair{1280u, 692u}}) {
    MakeTarget(width, height);
    const float s = static_cast<float>(width) / 1822.0f;
    const auto at = [s](float v) { return static_cast<int>(v * s); };
    for (const Case& c : cases) {
      const std::string what = std::to_string(width) + " wide, light at " + std::to_string(static_cast<int>(c.lightX)) +
                               ", camera " + std::to_string(c.camera);
      ASSERT_NO_FATAL_FAILURE(Enter(number, WideRoom(number, c.lightX))) << what;
      ++number;
      Snapshot().cameraX = c.camera + 160;  // the engine's camera is the view's centre
      Snapshot().actors.Clear();
      Snapshot().actors.PushBack(MakeActor(2, 1, static_cast<int16_t>(240 + c.camera), 130));
      Frame();
      Frame();
      const std::vector<int> actor = Pixel(at(1367), at(650));
      for (int ch = 0; ch < 3; ++ch) {
        if (c.lit) {
          EXPECT_GT(actor[ch], 102 + 60) << what << ": lit, channel " << ch;
        } else {
          EXPECT_NEAR(actor[ch], 102, 8) << what << ": ambient 0.4 only, channel " << ch;
        }
      }
      EXPECT_EQ(Pixel(at(1300), at(650)), (std::vector<int>{0, 0, 0})) << what << ": the room beside the actor";
    }
  }
}

}  // namespace
