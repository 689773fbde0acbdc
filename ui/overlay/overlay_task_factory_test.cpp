#include "ui/overlay/overlay_task_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/tasks/task_stack.h"
#include "ui/overlay/render_task.h"
#include "ui/overlay/vrask_game_task.h"

namespace {

using ::testing::ElementsAre;

// The program's factory makes the real classic game task, driving the Game
// through the shell's interfaces: the fiber job, the look, the running game.
TEST(OverlayTaskFactoryTest, TheClassicGameTaskRunsTheGameThroughTheShell) {
  FakeGameHost game;
  RunningGameRecord record;
  UI::OverlayTaskFactory factory(&game, nullptr, nullptr);
  factory.SetClassicGame(&game, &record);

  TaskStack* stack = new TaskStack("Menu State", false);
  stack->Start();
  stack->Activate();
  Task* task = factory.CreateClassicGameTask(nullptr);
  ASSERT_NE(dynamic_cast<UI::VraskGameTask*>(task), nullptr);
  EXPECT_STREQ(task->GetName().CStr(), "VraskGameTask");
  ASSERT_EQ(stack->Push(task), 0);
  EXPECT_THAT(game.log, ElementsAre("start classic", "pause classic", "resume classic"));

  stack->Update(1500);
  EXPECT_EQ(record.playSeconds, 1.5f);
  EXPECT_EQ(record.classicArt, 0);
  game.ShowClassicLook();
  stack->Update(500);
  EXPECT_EQ(record.playSeconds, 2.0f);
  EXPECT_EQ(record.classicArt, 1);

  stack->Stop();
  stack->Release();
  EXPECT_EQ(game.log.back(), "stop classic");
}

// Before the shell hands in the look and the record the task still runs the
// job; it keeps no play time.
TEST(OverlayTaskFactoryTest, WithoutLookAndRecordTheGameStillRuns) {
  FakeGameHost game;
  UI::OverlayTaskFactory factory(&game, nullptr, nullptr);
  Task* task = factory.CreateClassicGameTask(nullptr);
  task->Start();
  EXPECT_EQ(task->Update(16), 0);
  task->Stop();
  task->Release();
  EXPECT_THAT(game.log, ElementsAre("start classic", "pause classic", "stop classic"));
}

TEST(OverlayTaskFactoryTest, MakesTheRenderTask) {
  UI::OverlayTaskFactory factory(nullptr, nullptr, nullptr);
  Task* task = factory.CreateRenderTask();
  ASSERT_NE(dynamic_cast<UI::RenderTask*>(task), nullptr);
  EXPECT_STREQ(task->GetName().CStr(), "UI::RenderTask");
  task->Release();
}

}  // namespace
