// What a frame of the demo's hall clears, in the program's window (under
// Xvfb) at 1280 x 720: the hall's own picture covers the whole of the scene
// target, so nothing of that target is cleared before the room is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "app/program_window_fixture_for_tests.h"
#include "render/pixel_counting_gl_api.h"
#include "render/render_device.h"
#include "render/rnative_render_target.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

class HallFrameClears : public ProgramWindowTest {
 protected:
  HallFrameClears() : ProgramWindowTest(kWidth, kHeight) {}
};

// The picture spans the visible room to within a rounding of its sides in
// clip space: a hairline each side that no pixel's centre lies in, so no
// pixel needs a clear. Answered as one rectangle, the two hairlines were the
// whole target, cleared each frame.
TEST_F(HallFrameClears, TheHallsPictureLeavesNothingOfTheSceneTargetToClear) {
  ASSERT_TRUE(StartProgram());
  ASSERT_EQ(Renderer::GetViewportWidth(), static_cast<uint32_t>(kWidth));
  ASSERT_EQ(Renderer::GetViewportHeight(), static_cast<uint32_t>(kHeight));
  PlayIntoTheHall();
  ASSERT_NE(game_->GetRendering().GetScene(), nullptr);
  ASSERT_NE(game_->GetRendering().GetScene()->GetRoomScene(), nullptr) << "the hall is not drawn by the room renderer";

  std::set<GLuint> sceneTarget;
  auto* target = static_cast<Renderer::RNativeRenderTarget*>(game_->GetRendering().GetSceneTarget().GetIfReady());
  ASSERT_NE(target, nullptr);
  for (const Renderer::RenderTargetHalf& half : target->Record().halves) sceneTarget.insert(half.framebuffer);

  Renderer::PixelCountingGlApi counter(kWidth, kHeight);
  Renderer::SetGlApi(&counter);
  Play();
  Renderer::SetGlApi(nullptr);
  uint64_t drawn = 0, cleared = 0;
  for (const auto& [framebuffer, counts] : counter.PerTarget()) {
    if (sceneTarget.count(framebuffer) == 0) continue;
    drawn += counts.drawn;
    cleared += counts.cleared;
  }
  EXPECT_GT(drawn, 0u) << "the frame drew nothing into the scene target";
  EXPECT_EQ(cleared, 0u) << "pixels of the scene target cleared under the hall's picture";
}

}  // namespace
