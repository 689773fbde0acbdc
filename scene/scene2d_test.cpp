// The room renderer on the recording GL layer, over rooms and costumes the
// tools write: the handlers' passes in frame order, the skip and snap flags,
// which objects are queued, the limb masks of a mask layer, the actor slots,
// the white flash, the 94 -> 59 hold and the saved frame of a scrolling change.
#include "scene/scene2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "scene/custom_game_state_manager.h"
#include "scene/effect_handler.h"
#include "scene/room.h"
#include "scene/scene2d_test_fixture.h"
#include "scene/scene_queue_rules.h"
#include "scene/scene_test_support.h"

namespace {

using scene_test::MakeActor;
using scene_test::MakeObject;

// Built so that counts tell the sources apart: the background and mask layer 3 have two parts
// each, object 5 has one picture on layer 3, and object 6 has none. Object 5's fractional offset
// is there for the rounding check, and object 6's node for an object that is drawn even when not
// visible.
constexpr const char* kRoom = R"(
room 7 hall
picture 1822 985
classic 320 144
background 1822 985
part 0 0 textures/tile.png 0 0 911 985
part 911 0 textures/tile.png 0 0 911 985
layer 3 1822 985
part 0 600 textures/tile.png 0 0 900 385
part 900 600 textures/tile.png 0 0 922 385
object 5
image textures/tile.png 0 0 40 60 10.4 -20.6
image-layer textures/tile.png 0 0 40 60 3
object 6
image textures/tile.png 0 0 30 30 0 0
node ObjectNode 0 6 2
)";

// Limbs 0 and 1 stand (animation 3, every direction) on one frame each.
constexpr const char* kCostume = R"(
costume ego
scale 1 1
limb 0
atlas limbs.png
picture 0 0 0 16 32
limb 1
atlas limbs.png
picture 0 0 0 16 16
group 3 15
track 0
frame 0 -8 -32
track 1
frame 0 -8 -48
)";

// Writes one line per callback into the test's log, so a test can compare the whole order of a
// frame as a list of strings. It keeps a pointer to the log, which the fixture owns and clears
// between frames.
class PassLog : public ICustomGameStateHandler {
 public:
  PassLog(CustomGameStateManager* manager, std::vector<std::string>* log) : ICustomGameStateHandler(manager), log_(log) {}
  void OnLayersQueued() override { log_->push_back("LayersQueued"); }
  void OnActorQueued(const vrask::ClassicActorEntry* entry, const qon::Vector3*, const qon::Vector2*) override {
    log_->push_back("Actor " + std::to_string(entry->actor));
  }
  void OnActorLimbQueued(int32_t costume, int32_t limb, int32_t, float, float, float, float, float, float, float,
                         float, float, float, const qon::ResourceHandle*) override {
    // Logs the costume and not the actor, so actor 2 in costume 47 appears as "Limb 47/0".
    log_->push_back("Limb " + std::to_string(costume) + "/" + std::to_string(limb));
  }
  void OnActorsQueued() override { log_->push_back("ActorsQueued"); }
  void OnBeginLayerObjects() override { log_->push_back("BeginLayerObjects"); }
  void OnObjectQueued(int32_t object, int32_t, float, float, float, float, float, float, float, float, float,
                      const qon::ResourceHandle*) override {
    log_->push_back("Object " + std::to_string(object));
  }
  void OnEndLayerObjects() override { log_->push_back("EndLayerObjects"); }
  void DrawAfterObjects() override { log_->push_back("DrawAfterObjects"); }
  void DrawAfterBackground() override { log_->push_back("DrawAfterBackground"); }
  void DrawBeforeActors() override { log_->push_back("DrawBeforeActors"); }
  void DrawAfterActors() override { log_->push_back("DrawAfterActors"); }

 private:
  std::vector<std::string>* log_;
};

// Sets up one room, one costume and a real handler manager with the log attached. Each test edits
// snapshot_ and runs Frame; an edit to the actors needs an Update to reach the slots, while the
// camera, the flash, the objects and the scroll offset are read straight from the snapshot when
// the frame is queued.
class Scene2dTest : public scene_test::RoomRendererTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MakeWorld());
    ASSERT_TRUE(scene_test::WriteSolidPng("textures/tile.png", 16, 16, 0x808080FFu));
    ASSERT_TRUE(scene_test::WriteSolidPng("costumes/limbs.png", 16, 32, 0xFFFFFFFFu));
    ASSERT_NO_FATAL_FAILURE(AddCostume(1, "ego", kCostume));
    // Costume 47 shares the data of costume 1, so the flash test can compare two actors that
    // differ only by number.
    costumes_->Add(47, "ego");
    ASSERT_NO_FATAL_FAILURE(AddRoom("hall", kRoom, &room_));
    manager_.Init(&host_);
    manager_.RegisterHandler(new PassLog(&manager_, &log_));
    snapshot_.presentationRoom = 7;
  }
  void TearDown() override {
    // The manager and the room handle are let go before the base fixture takes down the world they
    // were made in.
    manager_.Shutdown();
    room_ = qon::ResourceHandle();
    RoomRendererTest::TearDown();
  }

  // One host frame as the Game runs it: actors advanced, queue, draw.
  void Frame(Scene2d& scene, float seconds = 1.0f / 60.0f) {
    // No time passes for the actors, so the limbs keep the pose the Update gave them and the
    // expected rectangles stay fixed.
    scene.AdvanceActors(0, 100);
    scene.SetupProjection(kView, seconds, snapshot_, &manager_);
    scene.Draw(nullptr, &manager_);
  }

  size_t Draws() {
    // rfind with position 0 matches only at the start of the string, so this is a prefix test. The
    // count covers every draw recorded since the last Reset.
    return static_cast<size_t>(std::count_if(world_->Gl().calls.begin(), world_->Gl().calls.end(),
                                             [](const std::string& call) { return call.rfind("DrawArrays", 0) == 0; }));
  }

  static constexpr float kView[2] = {1822.0f, 985.0f};
  scene_test::RecordingHost host_;
  CustomGameStateManager manager_;
  std::vector<std::string> log_;
  qon::ResourceHandle room_;
  vrask::ClassicFrameSnapshot snapshot_;
};

// The first SetupProjection comes before any Update, so it returns at the skip flag and no handler
// is called. After the Update a full frame must log the queue callbacks, then the draw callbacks,
// each in its fixed place.
TEST_F(Scene2dTest, NothingIsPreparedBeforeTheFirstUpdateThenHandlersRunAtTheirFixedPoints) {
  Scene2d scene(room_, costumes_.get());
  EXPECT_TRUE(scene.GetMaskEffect().IsReady());
  snapshot_.roomObjects.PushBack(MakeObject(5, 100, 50));
  snapshot_.actors.PushBack(MakeActor(1, 1, 150, 120, 12, 2));
  scene.SetupProjection(kView, 0.1f, snapshot_, &manager_);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(scene.IsSkipping());

  scene.Update(snapshot_);
  EXPECT_FALSE(scene.IsSkipping());
  Frame(scene);
  // The room's objects come before the actors, and an actor is reported after its own limbs.
  EXPECT_EQ(log_, (std::vector<std::string>{"BeginLayerObjects", "Object 5", "EndLayerObjects", "LayersQueued",
                                            "Limb 1/0", "Limb 1/1", "Actor 1", "ActorsQueued", "DrawAfterBackground",
                                            "DrawAfterObjects", "DrawBeforeActors", "DrawAfterActors"}));
  EXPECT_EQ(scene.GetBuffers().layer->GetCount(), 2u);  // the background's two parts
  EXPECT_EQ(scene.GetBuffers().object->GetCount(), 1u);
  EXPECT_EQ(scene.GetBuffers().pairsUsed, 2u);
  // One draw for the layer's run of one texture, one for the object, three per limb pair.
  EXPECT_EQ(Draws(), 2u + 3u * 2u);
}

// Each case leaves one entry in the snapshot and checks three results that must agree: the queued
// list, the object buffer and the log. The first four fail a different test in QueueRoomLayer; the
// last two get through, object 6 because its node overrides the visible flag.
TEST_F(Scene2dTest, OnlyKnownDrawnObjectsWithAnImageOfTheirStateAreQueued) {
  struct Case {
    const char* what;
    vrask::ClassicRoomObject entry;
    bool queued;
  } cases[] = {
      {"unknown object", MakeObject(9, 0, 0), false},
      {"not drawn in its state", MakeObject(5, 0, 0, 0, 0), false},
      {"state 0 has no image", MakeObject(5, 0, 0, -1), false},
      {"image index past the images", MakeObject(5, 0, 0, 1), false},
      {"drawn", MakeObject(5, 0, 0), true},
      {"an object node that draws it always", MakeObject(6, 0, 0, 0, 0), true},
  };
  Scene2d scene(room_, costumes_.get());
  scene.Update(snapshot_);
  for (const Case& c : cases) {
    snapshot_.roomObjects.Clear();
    snapshot_.roomObjects.PushBack(c.entry);
    log_.clear();
    Frame(scene);
    EXPECT_EQ(scene.GetQueuedObjects().size(), c.queued ? 1u : 0u) << c.what;
    EXPECT_EQ(scene.GetBuffers().object->GetCount(), c.queued ? 1u : 0u) << c.what;
    // Entry 0 is always BeginLayerObjects, so entry 1 is the object if it was queued and
    // EndLayerObjects if it was not.
    EXPECT_EQ(log_[1], c.queued ? "Object " + std::to_string(c.entry.object) : "EndLayerObjects") << c.what;
  }
  // The picture's offset is rounded to whole units before the room's scale.
  snapshot_.roomObjects.Clear();
  snapshot_.roomObjects.PushBack(MakeObject(5, 100, 50));
  Frame(scene);
  const Room* room = GetReadyRoom(room_);
  const TwoDee::Rect expected = scene::ObjectBounds(100, 50, {10.4f, -20.6f}, {40, 60}, room->toClassic.scale);
  const qon::Rect& bounds = scene.GetQueuedObjects()[0].bounds;
  // The offset 10.4 becomes 10 before scaling; scaling first would put the left edge 0.4 scaled
  // units further right.
  EXPECT_FLOAT_EQ(bounds.GetLeft(), 100.0f + 10.0f * room->toClassic.scale.x);
  EXPECT_FLOAT_EQ(bounds.GetTop(), expected.y);
  EXPECT_FLOAT_EQ(bounds.GetWidth(), expected.width);
}

// Object 6 is queued as well but has no picture on a mask layer, so it must not raise the count in
// any case. That leaves 1 + 2 + 1 = 4 sprites for layer 3.
TEST_F(Scene2dTest, ALimbOnAMaskLayerIsMaskedByThatLayerAndTheObjectsWithIt) {
  struct Case {
    int32_t maskLayer;
    uint32_t maskSprites;
  } cases[] = {
      {0, 1},          // the limb's own quad only
      {3, 1 + 2 + 1},  // and the layer's two parts and object 5's image layer
      {4, 1},          // a layer the room does not have
  };
  Scene2d scene(room_, costumes_.get());
  snapshot_.roomObjects.PushBack(MakeObject(5, 100, 50));
  snapshot_.roomObjects.PushBack(MakeObject(6, 10, 10));
  for (const Case& c : cases) {
    snapshot_.actors.Clear();
    snapshot_.actors.PushBack(MakeActor(1, 1, 150, 120, 12, 1, c.maskLayer));
    scene.Update(snapshot_);
    Frame(scene);
    // The actor shows one limb here, so pair 0 is the one to look at.
    ASSERT_EQ(scene.GetBuffers().pairsUsed, 1u) << c.maskLayer;
    EXPECT_EQ(scene.GetBuffers().pairs[0].mask->GetCount(), c.maskSprites) << c.maskLayer;
    EXPECT_EQ(scene.GetBuffers().pairs[0].limb->GetCount(), 1u) << c.maskLayer;
  }
  // The limb's rectangle: the picture's placement (classic pixels at scale 1) moved by the actor's place.
  float left, top, right, bottom;
  ASSERT_TRUE(scene::SpriteBounds(*scene.GetBuffers().pairs[0].limb, &left, &top, &right, &bottom));
  // The frame's offset of (-8, -32) from the actor at (150, 120) gives the corner (142, 88), and
  // the 16 by 32 picture ends at (158, 120), on the actor's feet.
  EXPECT_FLOAT_EQ(left, 142.0f);
  EXPECT_FLOAT_EQ(top, 88.0f);
  EXPECT_FLOAT_EQ(right, 158.0f);
  EXPECT_FLOAT_EQ(bottom, 120.0f);
}

// Costumes 366 and 369 sit on either side of the pair and must stay at 120, which catches a test
// on a range that is too wide.
TEST_F(Scene2dTest, ActorsInCostumes367And368StandHalfAUnitLower) {
  const struct {
    uint16_t costume;
    float feet;
  } cases[] = {{1, 120.0f}, {366, 120.0f}, {367, 120.5f}, {368, 120.5f}, {369, 120.0f}};
  for (const auto& c : cases) costumes_->Add(c.costume, "ego");
  for (const auto& c : cases) {
    // A new scene for each costume, so no slot carries over from the case before.
    Scene2d scene(room_, costumes_.get());
    snapshot_.actors.Clear();
    snapshot_.actors.PushBack(MakeActor(1, c.costume, 150, 120));
    scene.Update(snapshot_);
    Frame(scene);
    ASSERT_EQ(scene.GetBuffers().pairsUsed, 1u) << c.costume;
    float left, top, right, bottom;
    ASSERT_TRUE(scene::SpriteBounds(*scene.GetBuffers().pairs[0].limb, &left, &top, &right, &bottom));
    EXPECT_FLOAT_EQ(bottom, c.feet) << c.costume;
    // The top moves with the feet, so the limb is shifted and not stretched.
    EXPECT_FLOAT_EQ(top, c.feet - 32.0f) << c.costume;
  }
}

// Covers a slot's whole life: filled by Update, kept while its costume stays the same, refilled
// when the costume changes and emptied when the snapshot no longer lists the actor. Actor 13 has
// no slot and must be ignored.
TEST_F(Scene2dTest, ActorSlotsFollowTheSnapshotAndFetchACostumeOnlyWhenItChanges) {
  Scene2d scene(room_, costumes_.get());
  SceneActorSlots& slots = *scene.GetActorSlots();
  snapshot_.actors.PushBack(MakeActor(1, 1, 150, 120));
  snapshot_.actors.PushBack(MakeActor(3, 2, 50, 120));   // a costume the cache does not serve
  snapshot_.actors.PushBack(MakeActor(13, 1, 50, 120));  // past the slots
  scene.Update(snapshot_);
  ASSERT_NE(slots.Get(1), nullptr);
  ASSERT_NE(slots.Get(3), nullptr);
  EXPECT_EQ(slots.Get(13), nullptr);
  EXPECT_EQ(slots.Get(1)->GetActorNumber(), 1u);
  EXPECT_EQ(slots.Get(3)->GetCostume(), nullptr);
  EXPECT_FALSE(slots.Get(3)->IsLimbPlaying(0));
  EXPECT_TRUE(slots.Get(1)->IsLimbPlaying(0));
  // Taken after the first Update, so the checks below count only what later Updates ask the cache
  // for.
  const int requests = costumes_->requests;
  scene.Update(snapshot_);
  EXPECT_EQ(costumes_->requests, requests);  // same costumes: nothing fetched again
  Frame(scene);
  EXPECT_EQ(scene.GetBuffers().pairsUsed, 1u);  // actor 3 has no costume: not drawn

  snapshot_.actors.Clear();
  snapshot_.actors.PushBack(MakeActor(3, 1, 50, 120));
  scene.Update(snapshot_);
  EXPECT_EQ(slots.Get(1), nullptr);  // no longer listed: freed
  ASSERT_NE(slots.Get(3), nullptr);
  // Actor 3 goes from costume 2 to costume 1, which costs one request; dropping actor 1 costs
  // none.
  EXPECT_EQ(costumes_->requests, requests + 1);
  EXPECT_TRUE(slots.Get(3)->IsLimbPlaying(0));
}

TEST_F(Scene2dTest, DuringAWhiteFlashOnlyCostumes47To49AreDrawn) {
  Scene2d scene(room_, costumes_.get());
  snapshot_.actors.PushBack(MakeActor(1, 1, 150, 120));
  snapshot_.actors.PushBack(MakeActor(2, 47, 50, 120));
  scene.Update(snapshot_);
  // Set after the Update and with no second one: the flash is read from the snapshot while actors
  // are queued, and the slots are untouched. Clearing it brings the other actor back at once.
  snapshot_.midMax = 1;
  log_.clear();
  Frame(scene);
  EXPECT_EQ(scene.GetBuffers().pairsUsed, 1u);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "Limb 47/0"), 1);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "Limb 1/0"), 0);
  snapshot_.midMax = 0;
  Frame(scene);
  EXPECT_EQ(scene.GetBuffers().pairsUsed, 2u);
}

// The first frame must land on the target whatever the time step, since the snap flag is still
// set. The second must move at the camera's speed and stop short of the target.
TEST_F(Scene2dTest, TheFirstPreparedFrameSnapsTheCameraThenItGlides) {
  Scene2d scene(room_, costumes_.get());
  snapshot_.cameraX = 400;  // the classic view's centre: its left edge is at 240
  scene.Update(snapshot_);
  EXPECT_TRUE(scene.IsSnapping());
  Frame(scene, 0.5f);
  EXPECT_FALSE(scene.IsSnapping());
  EXPECT_FLOAT_EQ(scene.GetCameraX(), 240.0f);
  snapshot_.cameraX = 500;
  Frame(scene, 0.5f);
  // The target is now 500 - 160 = 340. Half a second at 80 units a second covers 40 of the 100
  // units, from 240 to 280.
  EXPECT_FLOAT_EQ(scene.GetCameraX(), 280.0f);  // 80 units a second
  // The projection centres the classic view starting at the camera.
  const qon::Matrix4& m = scene.GetProjection();
  // Takes the two edges of the 320 unit wide view, 280 and 600, through the matrix's x scale and x
  // translation. Equal and opposite results mean the view's middle lands on clip x 0.
  const float clipLeft = 280.0f * m.rows[0].x + m.rows[3].x;
  const float clipRight = 600.0f * m.rows[0].x + m.rows[3].x;
  EXPECT_NEAR(clipLeft, -clipRight, 1e-4f);
}

// The hold goes by the snapshot's presentationRoom, so the scene can keep the same room data
// throughout. The frame in 94 has to be prepared first, because it is what records 94 as the last
// prepared room.
TEST_F(Scene2dTest, ComingFromRoom94Into59TheFrameIsHeldUntilActor2IsBuilt) {
  Scene2d scene(room_, costumes_.get());
  snapshot_.presentationRoom = 94;
  scene.Update(snapshot_);
  Frame(scene);
  snapshot_.presentationRoom = 59;
  log_.clear();
  Frame(scene);
  // Nothing is queued during the hold, though Draw still runs and its callbacks are still logged.
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "LayersQueued"), 0);
  snapshot_.actors.PushBack(MakeActor(2, 1, 150, 120));
  // The hold looks for actor 2 in the slots, so listing it in the snapshot is not enough without
  // this Update.
  scene.Update(snapshot_);
  Frame(scene);
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "LayersQueued"), 1);
}

// Follows the hand-over from start to end: the old scene's buffers move to handOver, then to the
// new scene, and go when the scroll is over. Each move leaves its source without buffers.
TEST_F(Scene2dTest, TheSavedFrameIsDrawnUntilTheScrollIsOverThenReleased) {
  scene::SavedSceneFrame handOver;
  {
    // The old scene is gone at the end of this block, so the saved frame must live on without it.
    Scene2d old(room_, costumes_.get());
    snapshot_.actors.PushBack(MakeActor(1, 1, 150, 120));
    old.Update(snapshot_);
    Frame(old);
    old.CaptureFrame(&handOver);
  }
  ASSERT_TRUE(handOver.Buffers().HasBuffers());
  Scene2d scene(room_, costumes_.get());
  scene.AdoptFrame(&handOver);
  EXPECT_FALSE(handOver.Buffers().HasBuffers());
  scene.Update(snapshot_);
  // The engine's offset starts at -312 and moves 8 towards 0 each frame.
  int frames = 0;
  // The limit of 100 ends the loop if the saved frame is never released, and the frame count below
  // then fails.
  for (int16_t offset = -312; scene.GetSavedFrame().Buffers().HasBuffers() && frames < 100; ++frames) {
    snapshot_.wipeX = offset;
    // Forgets the calls of earlier frames, so Draws counts this frame alone.
    world_->Gl().Reset();
    Frame(scene);
    if (frames == 0) {
      // The saved layer and its limb pair are drawn before this room's.
      EXPECT_EQ(Draws(),
                2u * (1u + 3u));
    }
    // Stays at 0 once it gets there. From -312 in steps of 8 that is 39 steps, and with the
    // starting frame 40 frames.
    offset = static_cast<int16_t>(offset < 0 ? offset + 8 : 0);
  }
  // Released on the frame the engine's offset, and so the eased one, is back at 0.
  EXPECT_EQ(frames, 40);
}

}  // namespace
