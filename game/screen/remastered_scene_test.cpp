// The remastered room renderer as frame composition's scene: the factory
// keeps the classic-picture stand-in for a room without remastered data, the
// scene follows the engine's latest snapshot, and a scrolling change hands
// the previous room's frame to the next room's scene.
#include "game/screen/remastered_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classic/host/classic_frame_snapshot.h"
#include "game/screen/classic_picture_scene.h"
#include "scene/scene2d_test_fixture.h"

namespace {

// The one part spans the whole 1822 x 985 picture, and its path must match the tile that SetUp
// writes.
constexpr const char* kRoom = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 1822 985
)";

// The picture's 16 x 32 is the size of the limbs.png that SetUp writes; the frame's -8 and -32 are
// minus half that width and minus that height.
constexpr const char* kCostume = "costume ego\nscale 1 1\nlimb 0\natlas limbs.png\npicture 0 0 0 16 32\n"
                                 "group 3 15\ntrack 0\nframe 0 -8 -32\n";

class RemasteredSceneTest : public scene_test::RoomRendererTest {
 protected:
  void SetUp() override {
    // A fatal failure inside a helper only leaves the helper, so each call is wrapped to end SetUp
    // as well.
    ASSERT_NO_FATAL_FAILURE(MakeWorld());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/tile.png", 16, 16, 0x808080FFu));
    ASSERT_TRUE(scene_test::WriteSolidPng("costumes/limbs.png", 16, 32, 0xFFFFFFFFu));
    ASSERT_NO_FATAL_FAILURE(AddCostume(1, "ego", kCostume));
    ASSERT_NO_FATAL_FAILURE(AddRoom("hall", kRoom, &room_));
    vrask::ClassicFrameSnapshot::Reset();
  }
  void TearDown() override {
    vrask::ClassicFrameSnapshot::DestroyAll();
    // Members outlive TearDown, so the room handle is let go by hand before the base fixture takes
    // its world down.
    room_ = qon::ResourceHandle();
    RoomRendererTest::TearDown();
  }

  qon::ResourceHandle room_;
  RemasteredSceneFactory factory_{nullptr};
};

TEST_F(RemasteredSceneTest, ARoomWithoutRemasteredDataKeepsTheClassicPicture) {
  std::unique_ptr<GameScene> none(factory_.CreateScene(qon::ResourceHandle(), costumes_.get(), nullptr));
  EXPECT_NE(dynamic_cast<ClassicPictureScene*>(none.get()), nullptr);
  std::unique_ptr<GameScene> hall(factory_.CreateScene(room_, costumes_.get(), nullptr));
  EXPECT_NE(dynamic_cast<RemasteredScene*>(hall.get()), nullptr);
  EXPECT_EQ(hall->GetCameraMargin(), 10);
}

TEST_F(RemasteredSceneTest, TheSceneFollowsTheLatestSnapshotAndHandsItsFrameToTheNextRoom) {
  // The actor is in the snapshot before the scene exists, yet the scene knows nothing of it until
  // Update reads the snapshot.
  vrask::ClassicFrameSnapshot::Latest().actors.PushBack(scene_test::MakeActor(1, 1, 150, 120));
  std::unique_ptr<GameScene> hall(factory_.CreateScene(room_, costumes_.get(), nullptr));
  EXPECT_EQ(hall->GetActorCostume(1), -1);  // nothing followed before the first classic frame
  hall->Update();
  EXPECT_EQ(hall->GetActorCostume(1), 1);
  // Actor 2 was never put in the snapshot, so it has no record.
  EXPECT_EQ(hall->GetActorCostume(2), -1);
  hall->AdvanceActors(0, 100);
  hall->SetupProjection(1822.0f, 985.0f, 1.0f / 60.0f);
  hall->Draw(nullptr);
  // One pair in use after the draw is the count the handed-over frame must still show below.
  EXPECT_EQ(static_cast<RemasteredScene&>(*hall).GetScene().GetBuffers().pairsUsed, 1u);

  std::unique_ptr<SceneHandOver> frame = hall->CaptureFrame();
  // The old scene is gone before the next one adopts, so the saved frame has to outlive the scene
  // that drew it.
  hall.reset();
  std::unique_ptr<GameScene> next(factory_.CreateScene(room_, costumes_.get(), nullptr));
  next->AdoptFrame(std::move(frame));
  const scene::SavedSceneFrame& saved = static_cast<RemasteredScene&>(*next).GetScene().GetSavedFrame();
  // The next scene has drawn nothing itself, so these buffers can only have come from the adopted
  // frame.
  ASSERT_TRUE(saved.Buffers().HasBuffers());
  EXPECT_EQ(saved.Buffers().pairsUsed, 1u);
}

}  // namespace
