// The room effects drawn by the room renderer into a 1822 x 985 target on a
// real GL context (Xvfb with Mesa in the test run) and read back: a
// scrolled animation whose four parts join without a seam, the highlight
// colour only where the hotspot pictures are, and the palette covers that
// black out the room behind a visible actor, then the actor too.
//
// With a 1822 x 985 picture over a 320 x 144 room in a 1822 x 985 view, a
// picture pixel lands on the same target pixel (to within one).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/render_state.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/scene2d.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/png_file.h"

namespace {

using scene_test::MakeActor;
using scene_test::MakeObject;

// A grey room; an animation of the stripes picture (red left half, green
// right half) four times its size at (400, 200), scrolled a quarter of its
// width; the hotspot picture of object 100 at (1000, 300), 128 x 64; the
// highlight colour is pure blue.
constexpr const char* kRoom = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/grey.png 0 0 1822 985
frames Stripes
frame 0 0 picture textures/stripes.png 0 0 64 32
frames Hotspot_100
frame 1000 300 picture textures/hot.png 0 0 128 64
node GlobalsNode 0 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0x000000FF
node AnimationNode 0 0 hash:Stripes 10.0 400.0 200.0 0 0 0 -1 0 0 4.0 4.0 1.0 1.0 1.0 1.0 0 0 0.25 0 1.0 1.0
)";

using Rgb = std::vector<int>;
const Rgb kGrey{64, 64, 64}, kRed{200, 0, 0}, kGreen{0, 200, 0}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

bool WritePng(const std::string& name, const Assets::AssetImage& image) {
  std::vector<uint8_t> png;
  std::string error;
  return Assets::EncodePng(image, png, error) && scene_test::WriteBytes(name, png);
}

class RoomEffectsPixelTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    ASSERT_NO_FATAL_FAILURE(MakeWorld(true));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/grey.png", 16, 16, 0x404040FF));
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/hot.png", 128, 64, 0xFFFFFFFF));
    Assets::AssetImage stripes = Assets::AssetImage::Solid(64, 32, 0xC80000FF);
    for (uint32_t y = 0; y < 32; ++y) {
      for (uint32_t x = 32; x < 64; ++x) {
        uint8_t* p = &stripes.rgba[(y * 64 + x) * 4];
        p[0] = 0;
        p[1] = 200;
      }
    }
    ASSERT_TRUE(WritePng("textures/stripes.png", stripes));
    ASSERT_NO_FATAL_FAILURE(AddWhiteLimbEgo(1));
    ASSERT_NO_FATAL_FAILURE(UseRoom(kRoom));
    target_ = std::make_unique<TwoDee::Testing::PixelTarget>(1822, 985);
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    host_.scene = scene_.get();
    Snapshot().presentationRoom = 7;
    Snapshot().flags[vrask::kFlagUserInput] = 1;
    Snapshot().roomObjects.PushBack(MakeObject(100, 0, 0));
    Snapshot().roomObjects[0].selectable = 1;
    manager_.BuildRoomHandlers(host_.room, scene_.get());
  }
  void TearDown() override {
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_.reset();
    target_.reset();
    EffectHandlerTest::TearDown();
  }

  // One host frame as the Game runs it: handlers updated, queue, draw.
  void Frame(float seconds = 0.1f) {
    static constexpr float kView[2] = {1822.0f, 985.0f};
    scene_->Update(Snapshot());
    scene_->AdvanceActors(0, 100);
    manager_.Update(seconds);
    scene_->SetupProjection(kView, seconds, Snapshot(), &manager_);
    Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::Clear();
    scene_->Draw(nullptr, &manager_);
  }

  static void ExpectNear(const Rgb& pixel, const Rgb& expected, const std::string& what) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], expected[c], 8) << what << " channel " << c;
  }

  std::unique_ptr<TwoDee::Testing::PixelTarget> target_;
  std::unique_ptr<Scene2d> scene_;
};

// The animation covers 400-656 by 200-328. Scrolled a quarter: texture u from
// 0.25 shows first, so red, then green from a quarter of the width, then red
// again from three quarters (the cut, at 592).
TEST_F(RoomEffectsPixelTest, AScrolledAnimationsPartsJoinWithoutASeam) {
  Frame();
  ExpectNear(target_->Pixel(430, 264), kRed, "the first quarter");
  ExpectNear(target_->Pixel(528, 264), kGreen, "the middle half");
  ExpectNear(target_->Pixel(624, 264), kRed, "the last quarter, after the cut");
  ExpectNear(target_->Pixel(380, 264), kGrey, "left of the animation");
  ExpectNear(target_->Pixel(680, 264), kGrey, "right of the animation");
  // Across the whole width every pixel is the picture's: no line of room shows at the cut.
  for (int x = 404; x < 652; ++x) {
    const Rgb p = target_->Pixel(x, 264);
    EXPECT_GE(p[0] + p[1], 190) << "x " << x;
    EXPECT_LE(p[2], 8) << "x " << x;
  }
  for (int y = 204; y < 324; y += 8) ExpectNear(target_->Pixel(592, y), kRed, "at the cut, row " + std::to_string(y));
}

TEST_F(RoomEffectsPixelTest, TheHighlightColourShowsOnlyWhereTheHotspotPictureIs) {
  Frame();
  ExpectNear(target_->Pixel(1064, 332), kGrey, "the hotspot before the reveal");
  host_.revealHeld = true;
  Frame(0.2f);
  ExpectNear(target_->Pixel(1064, 332), Rgb{64, 64, 255}, "the hotspot's middle");
  ExpectNear(target_->Pixel(1004, 304), Rgb{64, 64, 255}, "the hotspot's top left");
  ExpectNear(target_->Pixel(1123, 359), Rgb{64, 64, 255}, "the hotspot's bottom right");
  ExpectNear(target_->Pixel(994, 332), kGrey, "left of the hotspot");
  ExpectNear(target_->Pixel(1064, 370), kGrey, "below the hotspot");
  ExpectNear(target_->Pixel(1300, 600), kGrey, "elsewhere");
  EXPECT_EQ(host_.reveals, 1);
}

// The actor stands at classic (240, 130): picture pixels 1337-1397 by 589-889.
TEST_F(RoomEffectsPixelTest, ThePaletteFlagsBlackOutTheRoomBehindTheActorThenTheActor) {
  Snapshot().actors.PushBack(MakeActor(2, 1, 240, 130));
  Frame();
  ExpectNear(target_->Pixel(1367, 600), kWhite, "the actor");
  ExpectNear(target_->Pixel(1200, 600), kGrey, "the room");
  Snapshot().midBlack = 1;
  Frame();
  ExpectNear(target_->Pixel(1367, 600), kWhite, "the actor over the blacked-out room");
  ExpectNear(target_->Pixel(1200, 600), kBlack, "the room blacked out");
  ExpectNear(target_->Pixel(528, 264), kBlack, "the animation behind the actors");
  Snapshot().allBlack = 1;
  Frame();
  ExpectNear(target_->Pixel(1367, 600), kBlack, "the actor blacked out too");
  Snapshot().allBlack = 0;
  Snapshot().midMax = 1;  // with both, the white cover goes over the black one
  Frame();
  ExpectNear(target_->Pixel(1200, 600), kWhite, "the room flashed white");
}

}  // namespace
