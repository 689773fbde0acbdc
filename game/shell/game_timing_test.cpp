#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "game/screen/stand_in_tasks.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "game/tasks/task_stack.h"

namespace {

struct TimingCase {
  const char* name;
  double seconds;                    // every frame's real length
  std::vector<uint32_t> milliseconds;  // frame by frame
  std::vector<int32_t> ticks;
  float frameSeconds;                // what one frame stores
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

class FrameTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(FrameTiming, CarriesFractionsOfMillisecondsAndTicks) {
  const TimingCase& c = GetParam();
  TestGame game;
  game.UseManualClock();
  for (size_t i = 0; i < c.milliseconds.size(); ++i) {
    game.AdvanceClock(c.seconds);
    game.MeasureFrameTime();
    EXPECT_EQ(game.GetFrameMilliseconds(), c.milliseconds[i]) << c.name << " frame " << i;
    EXPECT_EQ(game.GetFrameTicks(), c.ticks[i]) << c.name << " frame " << i;
    EXPECT_EQ(game.GetFrameSeconds(), c.frameSeconds) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTiming,
    ::testing::Values(
        TimingCase{"30 Hz", 1.0 / 30.0, {33, 33, 34, 33, 33, 34}, {8, 8, 8, 8, 8, 8}, 1.0f / 30.0f},
        TimingCase{"60 Hz", 1.0 / 60.0, {16, 17, 17, 16, 17, 17}, {4, 4, 4, 4, 4, 4}, 1.0f / 60.0f},
        // A stall is cut to 1/30 s; the lost time is not made up.
        TimingCase{"0.1 s", 0.1, {33, 33, 34}, {8, 8, 8}, 1.0f / 30.0f}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return "Case" + std::to_string(info.index); });

// The earlier game's service, running or not as the test says.
class ScriptedZindle : public LeastZindle {
 public:
  explicit ScriptedZindle(bool* running) : running_(running) {}
  bool IsRunning() override { return *running_; }

 private:
  bool* running_;
};

// Before a game runs the task tree (the splash, the title, the menus) is
// advanced by the frame's real time, up to a second, so that a
// machine drawing ten frames a second still shows the splash for its five
// seconds; while a game runs it gets the capped frame time like everything
// else, except while a pausing menu holds the game (the earlier game's menu
// here): the menus' fades then keep their seconds too.
TEST(FrameTiming, MenusBeforeAGameOrOverAHeldOneFollowTheRealTimeAndAGameKeepsTheCap) {
  bool zindleRunning = false;
  ShellSubsystems subsystems;
  subsystems.zindle = std::make_unique<ScriptedZindle>(&zindleRunning);
  TestGame game(std::move(subsystems));
  game.UseManualClock();
  game.CompleteSubsystems();
  StandInTaskFactory tasks(&game, &game.GetTaskRootRef());
  game.GetTaskRootRef().BuildTaskTree(&game, &tasks, nullptr);
  TaskStack* menus = game.GetTaskRootRef().GetMenuStack();
  ASSERT_NE(menus, nullptr);
  Task* zindleMenu = nullptr;
  const struct {
    double seconds;
    bool running, menu;
    uint32_t taskMs;
  } frames[] = {
      {0.1, false, false, 100}, {0.1, false, false, 100}, {0.0125, false, false, 12},
      {0.0125, false, false, 13},                                                      // the fraction carried
      {2.0, false, false, 1000},                                                       // a stall
      {0.1, true, false, 33},   {0.1, true, false, 33},   {0.1, true, false, 34},      // a game: the cap
      {0.1, true, true, 100},   {0.1, true, true, 100},                                // its menu: real time
      {0.1, true, false, 34},                                                          // the cap again
  };
  for (const auto& frame : frames) {
    zindleRunning = frame.running;
    if (frame.menu && zindleMenu == nullptr) {
      zindleMenu = new Task("Zindle Menu");
      ASSERT_EQ(menus->Push(zindleMenu), 0);
    } else if (!frame.menu && zindleMenu != nullptr) {
      menus->Remove(zindleMenu);
      zindleMenu = nullptr;
    }
    game.AdvanceClock(frame.seconds);
    game.MeasureFrameTime();
    EXPECT_EQ(game.GetTaskMilliseconds(), frame.taskMs)
        << frame.seconds << (frame.running ? " in a game" : "") << (frame.menu ? " under its menu" : "");
    EXPECT_LE(game.GetFrameMilliseconds(), 34u) << "the frame time keeps its cap";
  }
  game.GetTaskRootRef().DestroyTaskTree();
}

TEST(FrameTiming, ThreeFramesOfAThirtiethMakeExactlyOneHundredMillisecondsAndTwentyFourTicks) {
  TestGame game;
  game.UseManualClock();
  uint32_t ms = 0;
  int32_t ticks = 0;
  for (int i = 0; i < 300; ++i) {
    game.AdvanceClock(1.0 / 30.0);
    game.MeasureFrameTime();
    ms += game.GetFrameMilliseconds();
    ticks += game.GetFrameTicks();
  }
  EXPECT_EQ(ms, 10000u);
  EXPECT_EQ(ticks, 2400);
}

}  // namespace
