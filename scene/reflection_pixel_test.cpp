// Reflections drawn by the room renderer into a 1822 x 985 target on a real
// GL context (Xvfb with Mesa in the test run) and read back: the room's
// reflection mask decides how much of the actor shows mirrored under his
// feet, and the mask lies over the room, so it scrolls with it.
//
// A 1822-pixel picture spans 320 classic units across and 985 pixels 144
// down; in a 1822 x 985 view a picture pixel of the unscrolled room lands on
// the same target pixel (to within one).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/render_state.h"
#include "scene/effect_handler_test_fixture.h"
#include "scene/reflection_handler.h"
#include "scene/scene2d.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/png_file.h"

namespace {

using scene_test::MakeActor;

// A black room `screens` classic screens wide whose floor reflects about
// classic row 130 (the actor's feet), without fades. Rooms 23, 27, 34 and 35
// have masks of their own: "textures/<number>_<name>_reflectionmask.png".
std::string Room(int number, const std::string& name, int screens) {
  const std::string width = std::to_string(1822 * screens);
  return "room " + std::to_string(number) + " " + name + "\npicture " + width + " 985\nclassic " +
         std::to_string(320 * screens) + " 144\nbackground " + width + " 985\npart 0 0 textures/black.png 0 0 " +
         width + " 985\nnode ReflectionNode 0 0 0 0 130.0 0.0 0xFFFFFFFF 0.0 0.0 0.0 0.0\n";
}

class ReflectionPixelTest : public scene_test::EffectHandlerTest {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    ASSERT_NO_FATAL_FAILURE(MakeWorld(true));
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/black.png", 16, 16, 0x000000FF));
    ASSERT_NO_FATAL_FAILURE(AddWhiteLimbEgo(1));
    target_ = std::make_unique<TwoDee::Testing::PixelTarget>(1822, 985);
  }
  void TearDown() override {
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_.reset();
    target_.reset();
    EffectHandlerTest::TearDown();
  }

  // Enters the room as the Game does: a new scene, the handlers built.
  void Enter(int number, const std::string& name, int screens) {
    manager_.ClearHandlers();
    host_.scene = nullptr;
    scene_.reset();
    ASSERT_NO_FATAL_FAILURE(UseRoom(Room(number, name, screens), name));
    Snapshot().presentationRoom = number;
    scene_ = std::make_unique<Scene2d>(host_.room, costumes_.get());
    host_.scene = scene_.get();
    manager_.BuildRoomHandlers(host_.room, scene_.get());
  }

  // The actor at classic (x, 130) with the camera `camera` units scrolled;
  // two host frames (the first places the camera); the pixel 30 rows under
  // his feet, where only his reflection can show.
  std::vector<int> UnderTheFeet(int16_t x, int32_t camera) {
    static constexpr float kView[2] = {1822.0f, 985.0f};
    Snapshot().cameraX = static_cast<uint16_t>(camera + 160);
    Snapshot().actors.Clear();
    Snapshot().actors.PushBack(MakeActor(2, 1, x, 130));
    for (int frame = 0; frame < 2; ++frame) {
      scene_->Update(Snapshot());
      scene_->AdvanceActors(0, 100);
      manager_.Update(0.1f);
      scene_->SetupProjection(kView, 0.1f, Snapshot(), &manager_);
      Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::IdentityMatrix());
      Renderer::SetClearColor(0, 0, 0, 1);
      Renderer::Clear();
      scene_->Draw(nullptr, &manager_);
    }
    const int frameX = static_cast<int>((static_cast<float>(x - camera) + 0.5f) * 1822.0f / 320.0f);
    return target_->Pixel(frameX, 919);
  }

  std::unique_ptr<TwoDee::Testing::PixelTarget> target_;
  std::unique_ptr<Scene2d> scene_;
};

// The white actor mirrored over black shows as the mask's level: none under
// a black mask, all of him under a white one, a quarter under 0x40.
TEST_F(ReflectionPixelTest, TheMaskSetsHowMuchOfTheActorIsReflected) {
  struct Case {
    int room;
    const char* name;
    uint32_t mask;
    int level;
  };
  const Case cases[] = {{23, "pond", 0x000000FF, 0}, {34, "floor", 0xFFFFFFFF, 255}, {35, "lake", 0x404040FF, 64}};
  for (const Case& c : cases) {
    ASSERT_TRUE(scene_test::WriteSolidPng(ReflectionHandler::MaskName(c.room, c.name), 16, 16, c.mask));
    ASSERT_NO_FATAL_FAILURE(Enter(c.room, c.name, 1));
    const std::vector<int> pixel = UnderTheFeet(240, 0);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(pixel[ch], c.level, 6) << c.name << " channel " << ch;
  }
}

// A room two screens wide whose mask reflects only in its right half (room
// units 320-640). Wherever the camera stands, an actor there is reflected
// and one in the left half is not.
TEST_F(ReflectionPixelTest, TheMaskScrollsWithTheRoom) {
  Assets::AssetImage mask = Assets::AssetImage::Solid(64, 16, 0x000000FF);
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 32; x < 64; ++x) {
      uint8_t* p = &mask.rgba[(y * 64 + x) * 4];
      p[0] = p[1] = p[2] = 0xFF;
    }
  }
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(Assets::EncodePng(mask, png, error)) << error;
  ASSERT_TRUE(scene_test::WriteBytes(ReflectionHandler::MaskName(27, "terrace"), png));
  ASSERT_NO_FATAL_FAILURE(Enter(27, "terrace", 2));
  struct Case {
    int16_t x;
    int32_t camera;
    int level;
  };
  const Case cases[] = {{240, 0, 0}, {240, 160, 0}, {400, 160, 255}, {400, 320, 255}, {560, 320, 255}};
  for (const Case& c : cases) {
    const std::vector<int> pixel = UnderTheFeet(c.x, c.camera);
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(pixel[ch], c.level, 6) << "the actor at " << c.x << ", the camera at " << c.camera << ", channel "
                                         << ch;
    }
  }
}

}  // namespace
