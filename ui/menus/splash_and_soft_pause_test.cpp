#include <gtest/gtest.h>

#include <string>

#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/soft_pause_menu_task.h"
#include "ui/menus/splash_screen_task.h"

namespace {

using menus_testing::MenuWorld;

// The largest rectangle of the image's shape in the box, centred; nothing at
// all for an empty image or box.
TEST(SplashFit, TheImageFillsTheBoxKeepingItsShape) {
  const struct {
    uint32_t boxWidth, boxHeight, imageWidth, imageHeight;
    float left, top, right, bottom;
  } cases[] = {
      {1920, 1080, 1920, 1080, 0, 0, 1920, 1080},
      {1920, 1080, 100, 100, 420, 0, 1500, 1080},   // square: bars left and right
      {1280, 1024, 1920, 1080, 0, 152, 1280, 872},  // wide: bars above and below
      {800, 600, 400, 300, 0, 0, 800, 600},
      {1920, 1080, 0, 100, 0, 0, 0, 0},
      {1920, 1080, 100, 0, 0, 0, 0, 0},
      {0, 1080, 100, 100, 0, 0, 0, 0},
      {1920, 0, 100, 100, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight) + " " +
                 std::to_string(c.imageWidth) + "x" + std::to_string(c.imageHeight));
    const UI::SplashScreenMenuTask::FitRect r =
        UI::SplashScreenMenuTask::FitImage(c.boxWidth, c.boxHeight, c.imageWidth, c.imageHeight);
    EXPECT_FLOAT_EQ(r.left, c.left);
    EXPECT_FLOAT_EQ(r.top, c.top);
    EXPECT_FLOAT_EQ(r.right, c.right);
    EXPECT_FLOAT_EQ(r.bottom, c.bottom);
  }
  EXPECT_FLOAT_EQ(UI::SplashScreenMenuTask::FitImage(640, 480, nullptr).right, 0.0f);
}

// Without its bundle the splash refuses to start: no splash shows.
TEST(SplashStart, WithoutTheBundleNoSplashShows) {
  MenuWorld world;
  auto* splash = new UI::SplashScreenMenuTask("Splash", nullptr, "en.Splash", 5.0f);
  EXPECT_GT(world.Menus()->Push(splash), 0);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Splash"));
  splash->Release();  // refused: the reference stays the caller's
}

// The soft pause is see-through and counts as a long pause only after half a
// second; asked to close it finishes, and the stack lets it go.
TEST(SoftPause, LongAfterHalfASecondAndGoneWhenClosed) {
  MenuWorld world;
  MenuTask* menu = world.factory.CreateSoftPauseMenu(nullptr);
  auto* pause = dynamic_cast<UI::SoftPauseMenuTask*>(menu);
  ASSERT_NE(pause, nullptr);
  pause->AddRef();
  ASSERT_EQ(world.Menus()->Push(pause), 0);
  EXPECT_TRUE(pause->IsSeeThrough());
  world.Frames(100, 5);
  EXPECT_FALSE(pause->IsLongPause());
  world.Frames(100, 1);
  EXPECT_TRUE(pause->IsLongPause());
  pause->RequestClose();
  world.Frames(16, 2);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Soft Pause Menu"));
  pause->Release();
}

}  // namespace
