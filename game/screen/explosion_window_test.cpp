// The explosion screen effect on the real context: frame composition draws the
// composed room picture through it, so the picture changes where the
// explosion is and stays as it was away from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "game/screen/rendering_window_for_tests.h"
#include "scene/explosion_effect.h"

namespace {

using Rgb = WindowRgb;

uint32_t Bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

class ExplosionWindowTest : public RenderingWindowTest {
 protected:
  ExplosionWindowTest() : RenderingWindowTest(ZEM_ASSET_DIR) {}

  void SetUp() override {
    RenderingWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    host_.classicRunning = true;
    host_.ShowRemasteredLook();
    rendering_->CreateScene(qon::ResourceHandle(), nullptr);
    rendering_->SetScene(std::make_unique<SolidScene>(kRoom));
  }
  void TearDown() override {
    if (rendering_) rendering_->ClearHooks();
    RenderingWindowTest::TearDown();
  }

  // A point of the frame, in fractions of its rectangle.
  Rgb InFrame(float fx, float fy) const {
    const float* area = host_.playArea;
    return At(static_cast<int>(area[0] + area[2] * fx), static_cast<int>(area[1] + area[3] * fy));
  }

  static constexpr Rgb kRoom{40, 160, 200};
};

// Smoke of radius 0.25 (of the frame) and full strength at the frame's
// middle, at the start (no fading yet), with no ring, flash or glow.
TEST_F(ExplosionWindowTest, TheExplosionDarkensThePictureAroundItsPositionOnly) {
  ExplosionEffect explosion;
  explosion.CreateResources();
  ASSERT_NE(explosion.effect.GetIfReady(), nullptr) << "the explosion shader did not load";
  ExplosionParameters& p = explosion.parameters;
  p.elapsed = 0.0f;
  const float first[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  std::memcpy(p.parameters1to4, first, sizeof(first));
  p.x = 0.5f, p.y = 0.5f;
  p.parameters5to11[4] = Bits(0.25f);  // smoke radius
  p.parameters5to11[5] = Bits(1.0f);   // smoke strength
  p.colourA = qon::Colour(0.0f, 0.0f, 0.0f, 0.0f);
  p.colourB = qon::Colour(0.0f, 0.0f, 0.0f, 0.0f);

  RenderAndRead();
  ASSERT_GT(host_.playArea[2], 0.0f);
  const Rgb before = InFrame(0.5f, 0.5f);
  EXPECT_NEAR(before.r, kRoom.r, 4);
  EXPECT_NEAR(before.g, kRoom.g, 4);
  EXPECT_NEAR(before.b, kRoom.b, 4);

  rendering_->SetScreenEffect(&explosion);
  RenderAndRead();
  const Rgb centre = InFrame(0.5f, 0.5f);
  EXPECT_LE(centre.r + centre.g + centre.b, 12) << "the explosion's middle is not dark";
  const Rgb halfway = InFrame(0.5f + 0.125f, 0.5f);
  EXPECT_LT(halfway.g, kRoom.g - 40) << "half the smoke radius out is not darkened";
  EXPECT_GT(halfway.g, 20) << "half the smoke radius out is as dark as the middle";
  for (const auto& [fx, fy] : {std::pair{0.05f, 0.05f}, std::pair{0.95f, 0.95f}, std::pair{0.05f, 0.9f}}) {
    const Rgb far = InFrame(fx, fy);
    EXPECT_NEAR(far.g, kRoom.g, 4) << "far from the explosion at " << fx << ", " << fy;
    EXPECT_NEAR(far.b, kRoom.b, 4) << "far from the explosion at " << fx << ", " << fy;
  }
}

}  // namespace
