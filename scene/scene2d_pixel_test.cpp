// The room renderer drawing rooms and costumes the tools write into a
// 1822 x 985 target on a real GL context (Xvfb with Mesa in the test run),
// read back pixel by pixel: the background's tiles, an object at its bounds,
// an actor's legs hidden by the room's foreground mask, a tinted actor, and a
// scrolling room change that shows the previous room beside the new one
// until the scroll is over.
//
// With a 1822 x 985 picture over a 320 x 144 room in a 1822 x 985 view, a
// picture pixel lands on the same target pixel (to within one); a room unit
// is 5.7 target pixels across and 6.84 down.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/render_state.h"
#include "scene/scene2d_test_fixture.h"

namespace {

using scene_test::MakeActor;
using scene_test::MakeObject;

// Four tiles; the table (mask layer 1) covers the lower left from row 700;
// the key (object 5) is 100 x 80 pixels.
constexpr const char* kHall = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/red.png 0 0 911 492
part 911 0 textures/green.png 0 0 911 492
part 0 492 textures/blue.png 0 0 911 493
part 911 492 textures/yellow.png 0 0 911 493
layer 1 1822 985
part 0 700 textures/table.png 0 0 911 285
object 5
image textures/key.png 0 0 100 80 0 0
)";

constexpr const char* kGarden = R"(
room 8 garden
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/teal.png 0 0 1822 985
)";

using Rgb = std::vector<int>;

class Scene2dPixelTest : public scene_test::RoomRendererTest {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    ASSERT_NO_FATAL_FAILURE(MakeWorld(true));
    const struct {
      const char* name;
      uint32_t rgba;
    } textures[] = {{"red", 0xC80000FF},  {"green", 0x00C800FF}, {"blue", 0x0000C8FF}, {"yellow", 0xC8C800FF},
                    {"table", 0x804020FF}, {"key", 0xFF00FFFF},   {"teal", 0x009696FF}};
    for (const auto& t : textures) {
      ASSERT_TRUE(scene_test::WriteSolidPng(std::string("textures/") + t.name + ".png", 16, 16, t.rgba));
    }
    ASSERT_NO_FATAL_FAILURE(AddWhiteLimbEgo(1));
    ASSERT_NO_FATAL_FAILURE(AddRoom("hall", kHall, &hall_));
    ASSERT_NO_FATAL_FAILURE(AddRoom("garden", kGarden, &garden_));
    target_ = std::make_unique<TwoDee::Testing::PixelTarget>(1822, 985);
  }
  void TearDown() override {
    target_.reset();
    hall_ = qon::ResourceHandle();
    garden_ = qon::ResourceHandle();
    RoomRendererTest::TearDown();
  }

  // One host frame into the cleared target, as frame composition draws the scene.
  void Frame(Scene& scene) {
    static constexpr float kView[2] = {1822.0f, 985.0f};
    scene.AdvanceActors(0, 100);
    scene.SetupProjection(kView, 1.0f / 60.0f, snapshot_, nullptr);
    Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::Clear();
    scene.Draw(nullptr, nullptr);
  }

  static void ExpectNear(const Rgb& pixel, const Rgb& expected, const char* what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], expected[c], 6) << what << " channel " << c;
  }

  std::unique_ptr<TwoDee::Testing::PixelTarget> target_;
  qon::ResourceHandle hall_, garden_;
  vrask::ClassicFrameSnapshot snapshot_;
};

const Rgb kRed{200, 0, 0}, kGreen{0, 200, 0}, kBlue{0, 0, 200}, kYellow{200, 200, 0}, kKey{255, 0, 255},
    kWhite{255, 255, 255}, kGrey{128, 128, 128}, kTeal{0, 150, 150};

TEST_F(Scene2dPixelTest, TheHallWithItsTilesTheKeyAMaskedActorAndATintedOne) {
  Scene2d scene(hall_, costumes_.get());
  ASSERT_TRUE(scene.GetMaskEffect().IsReady());
  snapshot_.presentationRoom = 7;
  snapshot_.roomObjects.PushBack(MakeObject(5, 40, 20));        // the key: pixels 227-327 by 137-217
  snapshot_.actors.PushBack(MakeActor(5, 1, 80, 130, 12, 1, 1));  // behind the table: pixels 425-485 by 589-889
  snapshot_.actors.PushBack(MakeActor(2, 1, 240, 130));          // in front of everything: 1337-1397
  snapshot_.rangeRatioC0 = 0.5f;                                 // actors 1-3 take this brightness
  scene.Update(snapshot_);
  Frame(scene);

  ExpectNear(target_->Pixel(400, 200), kRed, "upper left tile");
  ExpectNear(target_->Pixel(1400, 200), kGreen, "upper right tile");
  ExpectNear(target_->Pixel(400, 900), kBlue, "lower left tile (under the table, which is only a mask)");
  ExpectNear(target_->Pixel(1200, 900), kYellow, "lower right tile");
  ExpectNear(target_->Pixel(905, 480), kRed, "left of the tiles' seam");
  ExpectNear(target_->Pixel(917, 500), kYellow, "right of and below the seam");

  ExpectNear(target_->Pixel(232, 142), kKey, "the key's top left");
  ExpectNear(target_->Pixel(322, 212), kKey, "the key's bottom right");
  ExpectNear(target_->Pixel(220, 177), kRed, "left of the key");
  ExpectNear(target_->Pixel(334, 177), kRed, "right of the key");
  ExpectNear(target_->Pixel(277, 224), kRed, "below the key");

  ExpectNear(target_->Pixel(455, 600), kWhite, "the masked actor's body above the table");
  ExpectNear(target_->Pixel(455, 690), kWhite, "just above the table's edge");
  ExpectNear(target_->Pixel(455, 710), kBlue, "the legs, hidden by the table");
  ExpectNear(target_->Pixel(455, 880), kBlue, "the feet, hidden by the table");
  ExpectNear(target_->Pixel(418, 600), kBlue, "left of the actor");

  ExpectNear(target_->Pixel(1367, 600), kGrey, "the tinted actor's body");
  ExpectNear(target_->Pixel(1367, 880), kGrey, "the tinted actor's feet, not masked");
  ExpectNear(target_->Pixel(1330, 880), kYellow, "left of the tinted actor");
}

TEST_F(Scene2dPixelTest, AScrollingRoomChangeShowsTheHallBesideTheGardenUntilTheScrollEnds) {
  scene::SavedSceneFrame handOver;
  {
    Scene2d hall(hall_, costumes_.get());
    snapshot_.presentationRoom = 7;
    snapshot_.actors.PushBack(MakeActor(5, 1, 20, 130));  // pixels 84-144 by 589-889
    hall.Update(snapshot_);
    Frame(hall);
    ExpectNear(target_->Pixel(114, 600), kWhite, "the actor in the hall");
    hall.CaptureFrame(&handOver);
  }
  Scene2d garden(garden_, costumes_.get());
  garden.AdoptFrame(&handOver);
  snapshot_.presentationRoom = 8;
  snapshot_.actors.Clear();
  garden.Update(snapshot_);
  // The engine scrolls the garden in from the left: its offset goes from -312 to 0 in steps of 8.
  for (int16_t offset = -312; offset <= 0; offset = static_cast<int16_t>(offset + 8)) {
    snapshot_.wipeX = offset;
    Frame(garden);
    if (offset == -312) {
      // Almost all hall: the garden's last 0.6 units show at the left edge.
      ExpectNear(target_->Pixel(400, 200), kRed, "the hall at the start");
      ExpectNear(target_->Pixel(1400, 200), kGreen, "the hall's right at the start");
      ExpectNear(target_->Pixel(130, 600), kWhite, "the hall's actor at the start");
    }
    if (offset == -160) {
      // Half way: the garden's right half on the left, the hall's left half on the right.
      ExpectNear(target_->Pixel(400, 200), kTeal, "the garden half way");
      ExpectNear(target_->Pixel(1300, 200), kRed, "the hall's upper left tile half way");
      ExpectNear(target_->Pixel(1300, 800), kBlue, "the hall's lower left tile half way");
      ExpectNear(target_->Pixel(911 + 114, 600), kWhite, "the hall's actor half way");
      EXPECT_TRUE(garden.GetSavedFrame().Buffers().HasBuffers());
    }
  }
  EXPECT_FALSE(garden.GetSavedFrame().Buffers().HasBuffers());  // released once the offset was back at 0
  ExpectNear(target_->Pixel(400, 200), kTeal, "the garden at the end");
  ExpectNear(target_->Pixel(1400, 600), kTeal, "the garden's right at the end");
}

}  // namespace
