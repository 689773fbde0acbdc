/*
 * Runs the game task on a real TaskStack against a fake host, so the calls to the classic job can
 * be read back as an ordered log. A push brings the task's Start and then its Activate, and a pop
 * its Deactivate and then its Stop. Play time and look are written through the host into a record
 * the tests read directly. What the overlay and a menu above the game do goes into a second log,
 * so either log can be compared without the other.
 */
#include "ui/overlay/vrask_game_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/input_fakes_for_tests.h"
#include "game/tasks/recording_task_for_tests.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "twodee/ui/context.h"
#include "twodee/ui/ui_test_support.h"
#include "ui/overlay/classic_game_task_host.h"

namespace {

using ::testing::ElementsAre;
using Log = std::vector<std::string>;

// The input tests' recording overlay, logging its frame logic into the test's log.
class LoggingOverlay : public FakeOverlay {
 public:
  explicit LoggingOverlay(Log* log) : log_(log) {}
  // The milliseconds go into the entry, so a test can tell which frame reached the overlay and
  // which did not.
  void UpdateInteraction(uint32_t ms) override { log_->push_back("overlay " + std::to_string(ms)); }

 private:
  Log* log_;
};

class FakeHost : public UI::ClassicGameTaskHost {
 public:
  void StartClassicFiber() override { log.push_back("start"); }
  void PauseClassicFiber() override { log.push_back("pause"); }
  void ResumeClassicFiber() override { log.push_back("resume"); }
  void StopClassicFiber() override { log.push_back("stop"); }
  bool IsClassicArtShown() override { return classicShown; }
  // Hands out the fake's own record, so what the task's Update writes shows up in host.record at
  // once.
  RunningGameRecord* GetRunningGame() override { return &record; }
  GameplayOverlay* GetOverlay() override { return overlay; }
  TwoDee::UI::InputSource* GetInput() override { return &input; }

  Log log;
  bool classicShown = false;
  RunningGameRecord record;
  // Null unless a test sets it; Update then skips the interaction call.
  GameplayOverlay* overlay = nullptr;
  TwoDee::UI::Testing::ScriptedInput input;
};

struct GameTaskFixture : ::testing::Test {
  GameTaskFixture() : stack(new TaskStack("Menu State", false)) {
    stack->Start();
    stack->Activate();
  }
  // The stack goes first: a game task still on it points to the host, and reaches the overlay
  // through it. The fixture holds its own reference to the overlay and drops it last.
  ~GameTaskFixture() override {
    stack->Stop();
    stack->Release();
    if (overlay != nullptr) overlay->Release();
  }

  FakeHost host;
  Log menuLog;
  TaskStack* stack;
  LoggingOverlay* overlay = nullptr;
};

TEST_F(GameTaskFixture, StartLeavesTheClassicJobPausedUntilTheStackActivatesIt) {
  // With no stack nothing calls Activate, so the log shows Start's two calls alone; the test must
  // also stop and release this task itself.
  UI::VraskGameTask* alone = new UI::VraskGameTask(nullptr, &host);
  alone->Start();
  EXPECT_THAT(host.log, ElementsAre("start", "pause"));
  alone->Stop();
  alone->Release();

  host.log.clear();
  auto* game = new UI::VraskGameTask(nullptr, &host);
  ASSERT_EQ(stack->Push(game), 0);
  EXPECT_THAT(host.log, ElementsAre("start", "pause", "resume"));
  EXPECT_EQ(stack->FindByName("VraskGameTask"), game);
}

TEST_F(GameTaskFixture, PlayTimeAndLookFollowOnlyWhileTheGameIsOnTop) {
  overlay = new LoggingOverlay(&menuLog);
  host.overlay = overlay;
  auto* game = new UI::VraskGameTask(nullptr, &host);
  ASSERT_EQ(stack->Push(game), 0);

  stack->Update(1500);
  EXPECT_EQ(host.record.playSeconds, 1.5f);
  EXPECT_EQ(host.record.classicArt, 0);
  EXPECT_EQ(game->GetUiContext()->GetFrameTime(), 1500);
  host.classicShown = true;
  stack->Update(16);
  EXPECT_EQ(host.record.classicArt, 1);
  EXPECT_THAT(menuLog, ElementsAre("overlay 1500", "overlay 16"));

  // A menu on top: the classic job pauses and play time stands still.
  host.log.clear();
  ASSERT_EQ(stack->Push(new RecordingTask("Options Menu", &menuLog)), 0);
  EXPECT_THAT(host.log, ElementsAre("pause"));
  // Exact comparison works here because no addition at all may happen under the menu.
  const float before = host.record.playSeconds;
  stack->Update(1000);
  stack->Update(1000);
  EXPECT_EQ(host.record.playSeconds, before);
  EXPECT_THAT(menuLog, ::testing::Contains("Options Menu.update"));
  EXPECT_THAT(menuLog, ::testing::Not(::testing::Contains("overlay 1000")));

  stack->Pop();
  EXPECT_THAT(host.log, ElementsAre("pause", "resume"));
  stack->Update(484);
  // 1.5 + 0.016 + 0.484 s make 2.0; the two menu frames would have made it 4.0.
  EXPECT_FLOAT_EQ(host.record.playSeconds, 2.0f);
}

TEST_F(GameTaskFixture, WithoutAnOverlayTheContextAndPlayTimeStillRun) {
  auto* game = new UI::VraskGameTask(nullptr, &host);
  ASSERT_EQ(stack->Push(game), 0);
  stack->Update(40);
  EXPECT_FLOAT_EQ(host.record.playSeconds, 0.04f);
  EXPECT_EQ(game->GetUiContext()->GetFrameTime(), 40);
}

TEST_F(GameTaskFixture, AGameStartedAgainKeepsItsContextAndStopEndsTheJob) {
  TwoDee::SpriteBuffer* buffer = reinterpret_cast<TwoDee::SpriteBuffer*>(&host);  // only passed on, never used
  auto* game = new UI::VraskGameTask(buffer, &host);
  ASSERT_EQ(stack->Push(game), 0);
  TwoDee::UI::Context* context = game->GetUiContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->GetInput(), &host.input);  // the Game's input drives the game screen's controls
  Log drawn;
  TwoDee::UI::Testing::Probe::Make(&drawn, "probe", 0, 0, 10, 10, context->GetRootControl());
  context->AddComponent(new TwoDee::UI::Testing::LogComponent(context->GetRootControl(), &drawn, "fade"));
  // The component logs from the context's update and the probe from its draw, so the order of
  // entries shows Update running before Render.
  stack->Update(33);  // the stack renders its tasks after their update
  EXPECT_THAT(drawn, ElementsAre("update fade 33", "draw probe"));

  game->Start();  // the Game starts the game again on the task it found
  EXPECT_EQ(game->GetUiContext(), context);
  // Drops the entries of the push and of the second Start, which logs start and pause again.
  host.log.clear();
  stack->Pop();
  EXPECT_THAT(host.log, ElementsAre("pause", "stop"));
  EXPECT_THAT(drawn, ::testing::Contains("freed probe"));  // Stop destroyed the context with its controls
}

}  // namespace
