// The Game's cutscene skip on its own frame clock (1/60 s): the half-second
// hold that readies it, the prompt's fade, and what a skip does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "game/tasks/task.h"
#include "game/tasks/task_stack.h"

namespace {

class CutsceneSkipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GlobalMemoryUpForTests());
    game_.CompleteSubsystems();
    vrask::vraskState().host.pendingKey = 0;
  }
  // Frames of 1/60 s with the cutscene flag and the skip button as given.
  void Frames(int count, bool cutscene, bool held) {
    for (int i = 0; i < count; ++i) {
      game_.SetSkipButtonHeld(held);
      game_.UpdateCutsceneSkip(cutscene);
    }
  }
  TestGame game_;
};

TEST_F(CutsceneSkipTest, HoldingHalfASecondReadiesTheSkipAndLettingGoEarlyDoesNot) {
  Frames(2, true, false);  // the cutscene begins
  Frames(1, true, true);   // the press
  Frames(28, true, true);
  EXPECT_FALSE(game_.IsSkipReady()) << "after 28 frames held";
  Frames(3, true, true);
  EXPECT_TRUE(game_.IsSkipReady());
  // Released, pressed again: the hold starts over.
  Frames(1, true, false);
  EXPECT_FALSE(game_.IsSkipReady());
  Frames(1, true, true);
  Frames(20, true, true);
  Frames(1, true, false);
  EXPECT_FALSE(game_.IsSkipReady()) << "a short hold";
  // Outside a cutscene holding does nothing.
  Frames(1, false, false);
  Frames(40, false, true);
  EXPECT_FALSE(game_.IsSkipReady());
}

TEST_F(CutsceneSkipTest, ThePromptFadesInAtThePressAndOutASecondAfterTheRelease) {
  Frames(2, true, false);
  EXPECT_FLOAT_EQ(game_.GetSkipPromptAlpha(), 0.0f);
  Frames(7, true, true);
  EXPECT_GT(game_.GetSkipPromptAlpha(), 0.99f);
  Frames(1, true, false);
  Frames(50, true, false);
  EXPECT_GT(game_.GetSkipPromptAlpha(), 0.99f) << "still shown just under a second after the release";
  Frames(80, true, false);
  EXPECT_LT(game_.GetSkipPromptAlpha(), 0.01f);
}

TEST_F(CutsceneSkipTest, ASkipPostsEscapeOnlyDuringACutscene) {
  game_.useScriptedSnapshot = true;
  game_.scripted.exists = game_.scripted.ready = true;
  game_.scripted.cutscene = false;
  game_.SkipCutscene();
  EXPECT_EQ(vrask::vraskState().host.pendingKey, 0);
  game_.scripted.cutscene = true;
  game_.SkipCutscene();
  EXPECT_EQ(vrask::vraskState().host.pendingKey, 27);
}

}  // namespace

// --- The end room and the skip's branches, with the task tree built ---

namespace {

// A scene that shows classic actor 7 in a costume the test picks.
class EndRoomScene : public GameScene {
 public:
  explicit EndRoomScene(const int32_t* costume) : costume_(costume) {}
  void SetupProjection(float, float, float) override {}
  void Draw(EffectObject*) override {}
  void Update() override {}
  void AdvanceActors(uint32_t, uint32_t) override {}
  int32_t GetCameraMargin() override { return 10; }
  int32_t GetActorCostume(int32_t actor) override { return actor == 7 ? *costume_ : -1; }

 private:
  const int32_t* costume_;
};

class EndRoomSceneFactory : public SceneFactory {
 public:
  GameScene* CreateScene(const qon::ResourceHandle&, void*, GameRendering*) override {
    return new EndRoomScene(&costume);
  }
  int32_t costume = 50;
};

class RecordingTrackers : public LeastTrackers {
 public:
  void OnCutsceneSkipped() override { calls.push_back("cutscene skipped"); }
  void OnFinalMilestone() override { calls.push_back("final milestone"); }
  std::vector<std::string> calls;
};

class ScriptedInput : public LeastInput {
 public:
  uint32_t GetPressedButtons() override { return pressed; }
  bool IsMouseButtonDown() override { return mouse; }
  uint32_t pressed = 0;
  bool mouse = false;
};

// A Game in a room of the test's choosing, with the classic game task's name
// on top of its menu stack (the title returns only from the game).
struct EndRoomWorld {
  EndRoomWorld() {
    EXPECT_TRUE(GlobalMemoryUpForTests());
    ShellSubsystems subsystems;
    auto scenes = std::make_unique<EndRoomSceneFactory>();
    auto trackers = std::make_unique<RecordingTrackers>();
    auto input = std::make_unique<ScriptedInput>();
    sceneFactory = scenes.get();
    tracked = trackers.get();
    scripted = input.get();
    subsystems.scenes = std::move(scenes);
    subsystems.trackers = std::move(trackers);
    subsystems.input = std::move(input);
    game = std::make_unique<TestGame>(std::move(subsystems));
    game->CompleteSubsystems();
    GameTask& root = game->GetTaskRootRef();
    root.BuildTaskTree(game.get(), game->Subsystems().tasks.get(), nullptr);
    root.GetMenuStack()->Activate();
    root.GetMenuStack()->Push(new Task("VraskGameTask"));
    vrask::vraskState().host.pendingKey = 0;
  }
  ~EndRoomWorld() { game->SetRoomData(qon::ResourceHandle()); }
  void EnterRoom(int32_t number) {
    room = std::make_unique<LeastRoom>(number, 0);
    entry.object.store(room.get());
    game->SetRoomData(qon::ResourceHandle(&entry, nullptr));
  }
  bool TitlePending() { return game->GetTaskRootRef().IsStartGamePending(); }

  std::unique_ptr<LeastRoom> room;
  qon::ResourceEntry entry;  // outlives the Game's handle to it
  EndRoomSceneFactory* sceneFactory = nullptr;
  RecordingTrackers* tracked = nullptr;
  ScriptedInput* scripted = nullptr;
  std::unique_ptr<TestGame> game;
};

TEST(EndRoom, Room88WithTheFinalCostumeReachesTheMilestoneAndAButtonOrClickReturnsToTheTitle) {
  const struct {
    const char* what;
    int32_t room, costume;
    uint32_t pressed;
    bool mouse, endRoom, milestone, title;
  } cases[] = {
      {"accept", 88, 50, 1u << 4, false, true, true, true},
      {"back", 88, 50, 1u << 5, false, true, true, true},
      {"start", 88, 50, 1u << 8, false, true, true, true},
      {"a click", 88, 50, 0, true, true, true, true},
      {"another button", 88, 50, 1u << 6, false, true, true, false},
      {"no input", 88, 50, 0, false, true, true, false},
      {"another costume", 88, 49, 1u << 4, false, true, false, false},
      {"another room", 87, 50, 1u << 4, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EndRoomWorld world;
    world.sceneFactory->costume = c.costume;
    world.EnterRoom(c.room);
    world.scripted->pressed = c.pressed;
    world.scripted->mouse = c.mouse;
    world.game->CheckEndRoom();
    EXPECT_EQ(world.game->IsEndRoom(), c.endRoom);
    EXPECT_EQ(!world.tracked->calls.empty(), c.milestone);
    EXPECT_EQ(world.TitlePending(), c.title);
  }
}

TEST(EndRoom, TheSkipInTheEndRoomReturnsToTheTitleAndInACutscenePostsEscape) {
  EndRoomWorld world;
  world.EnterRoom(88);
  world.game->CheckEndRoom();
  ASSERT_TRUE(world.game->IsEndRoom());
  ASSERT_FALSE(world.TitlePending());
  world.game->SkipCutscene();
  EXPECT_TRUE(world.TitlePending());
  EXPECT_TRUE(world.game->WasCutsceneSkipped());
  EXPECT_FLOAT_EQ(world.game->GetSkipPromptAlpha(), 0.0f);
  EXPECT_EQ(vrask::vraskState().host.pendingKey, 0) << "the end room posts no key";

  EndRoomWorld cutscene;
  cutscene.EnterRoom(12);
  cutscene.game->CheckEndRoom();
  cutscene.game->useScriptedSnapshot = true;
  cutscene.game->scripted.exists = cutscene.game->scripted.ready = cutscene.game->scripted.cutscene = true;
  cutscene.game->SkipCutscene();
  EXPECT_FALSE(cutscene.TitlePending());
  EXPECT_EQ(vrask::vraskState().host.pendingKey, 27);
  EXPECT_EQ(cutscene.tracked->calls, std::vector<std::string>{"cutscene skipped"});
  EXPECT_TRUE(cutscene.game->WasCutsceneSkipped());
}

}  // namespace
