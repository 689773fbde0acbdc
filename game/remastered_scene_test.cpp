// The remastered room renderer as frame composition's scene: the factory
// keeps the classic-picture stand-in for a room without remastered data, the
// scene follows the engine's latest snapshot, and a scrolling change hands
// the previous room's frame to the next room's scene.
#include "game/remastered_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "classic/host/classic_frame_snapshot.h"
#include "game/classic_picture_scene.h"
#include "render/texture_cache.h"
#include "runtime/thread_manager.h"
#include "scene/remaster_resource_types.h"
#include "scene/scene2d_test_support.h"
#include "twodee/twodee_test_world.h"

namespace {

// One part covers the whole 1822 x 985 picture, with a classic size of 320 x 144 beside it.
constexpr const char* kRoom = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 1822 985
)";

// The picture is 16 x 32, and the frame's offsets of -8 and -32 are half its width and its full
// height.
constexpr const char* kCostume = "costume ego\nscale 1 1\nlimb 0\natlas limbs.png\npicture 0 0 0 16 32\n"
                                 "group 3 15\ntrack 0\nframe 0 -8 -32\n";

class RemasteredSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The thread manager is shared by the whole process, so another test may have initialized it
    // already.
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    // The resource types and the files on disk have to be in place before LoadRoom below asks the
    // manager for the room.
    RegisterRemasterResourceTypes(&world_.Manager());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/tile.png", 16, 16, 0x808080FFu));
    ASSERT_TRUE(scene_test::WriteSolidPng("costumes/limbs.png", 16, 32, 0xFFFFFFFFu));
    std::string error;
    ASSERT_TRUE(scene_test::WriteCostume("ego", kCostume, &error)) << error;
    costumes_.Add(1, "ego");
    room_ = scene_test::LoadRoom(world_.Manager(), "hall", kRoom, &error);
    ASSERT_TRUE(room_.IsReady()) << error;
    Scene2d::ResetSharedRoom();
    vrask::ClassicFrameSnapshot::Reset();
  }
  void TearDown() override {
    vrask::ClassicFrameSnapshot::DestroyAll();
    // The room handle is dropped and the manager updated before the texture cache goes, so the
    // room is let go while the cache still exists.
    room_ = qon::ResourceHandle();
    world_.Manager().Update();
    Renderer::TextureCache::DestroyInstance();
  }

  // Declared first because costumes_ takes this world's resource manager when it is constructed.
  TwoDee::Testing::TestWorld world_;
  scene_test::CostumeFiles costumes_{&world_.Manager()};
  qon::ResourceHandle room_;
  RemasteredSceneFactory factory_{nullptr};
};

TEST_F(RemasteredSceneTest, ARoomWithoutRemasteredDataKeepsTheClassicPicture) {
  // An empty handle stands for a room without remastered data. The factory must still return a
  // usable scene, not null.
  std::unique_ptr<GameScene> none(factory_.CreateScene(qon::ResourceHandle(), &costumes_, nullptr));
  EXPECT_NE(dynamic_cast<ClassicPictureScene*>(none.get()), nullptr);
  std::unique_ptr<GameScene> hall(factory_.CreateScene(room_, &costumes_, nullptr));
  EXPECT_NE(dynamic_cast<RemasteredScene*>(hall.get()), nullptr);
  EXPECT_EQ(hall->GetCameraMargin(), 10);
}

TEST_F(RemasteredSceneTest, TheSceneFollowsTheLatestSnapshotAndHandsItsFrameToTheNextRoom) {
  // The actor is in the snapshot before the scene is created, yet the scene reports -1 until
  // Update: it takes actors over in Update, not in its constructor.
  vrask::ClassicFrameSnapshot::Latest().actors.PushBack(scene_test::MakeActor(1, 1, 150, 120));
  std::unique_ptr<GameScene> hall(factory_.CreateScene(room_, &costumes_, nullptr));
  EXPECT_EQ(hall->GetActorCostume(1), -1);  // nothing followed before the first classic frame
  hall->Update();
  EXPECT_EQ(hall->GetActorCostume(1), 1);
  EXPECT_EQ(hall->GetActorCostume(2), -1);
  hall->AdvanceActors(0, 100);
  hall->SetupProjection(1822.0f, 985.0f, 1.0f / 60.0f);
  hall->Draw(nullptr);
  // The one actor in the snapshot used one buffer pair; the same count must turn up in the next
  // scene's saved frame.
  EXPECT_EQ(static_cast<RemasteredScene&>(*hall).GetScene().GetBuffers().pairsUsed, 1u);

  // The frame has to be captured while the old scene lives. It is owned separately, so destroying
  // the scene on the next line must not take the buffers with it.
  std::unique_ptr<SceneHandOver> frame = hall->CaptureFrame();
  hall.reset();
  std::unique_ptr<GameScene> next(factory_.CreateScene(room_, &costumes_, nullptr));
  next->AdoptFrame(std::move(frame));
  const scene::SavedSceneFrame& saved = static_cast<RemasteredScene&>(*next).GetScene().GetSavedFrame();
  // The new scene has drawn nothing itself, so buffers found here can only have come from the
  // frame it adopted.
  ASSERT_TRUE(saved.Buffers().HasBuffers());
  EXPECT_EQ(saved.Buffers().pairsUsed, 1u);
}

}  // namespace
