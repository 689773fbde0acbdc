#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/host_hooks.h"
#include "game/shell/game_test_support.h"
#include "runtime/job.h"

namespace {

int g_tickCalls = 0;
int g_secondCalls = 0;
void CountTick() { ++g_tickCalls; }
void CountSecond() { ++g_secondCalls; }

// Stands in for the engine: installs its timer and waits at every turn until told to stop.
int32_t TestInterpreter(void*) {
  vrask::hostInstallTimer(&CountTick);
  while (!vrask::vraskState().quit) qon::Job::Yield();
  return 0;
}

class ClassicPump : public ::testing::Test {
 protected:
  void SetUp() override {
    g_tickCalls = g_secondCalls = 0;
    game_.CompleteSubsystems();
    game_.UseManualClock();
    game_.SetClassicJobEntry(&TestInterpreter);
    game_.useScriptedSnapshot = true;
    game_.scripted.exists = game_.scripted.ready = true;
    game_.scripted.room = 0;  // no room: the clock runs without room data
    ASSERT_TRUE(game_.StartClassicFiber());
    game_.PumpClassicTimer();  // the first turn installs the timer
    g_tickCalls = 0;
  }
  void TearDown() override { game_.StopClassicFiber(); }

  // Tick calls of each of `frames` frames of 1/60 s.
  std::vector<int> Frames(int frames) {
    std::vector<int> calls;
    for (int i = 0; i < frames; ++i) {
      const int before = g_tickCalls;
      game_.AdvanceClock(1.0 / 60.0);
      game_.MeasureFrameTime();
      game_.PumpClassicTimer();
      calls.push_back(g_tickCalls - before);
    }
    return calls;
  }

  TestGame game_;
};

struct BurstCase {
  int16_t speed;
  int firstFrame;  // 1-based frame of the first burst
  int period;      // frames between bursts
  int calls;       // tick calls per burst
};

void PrintTo(const BurstCase& c, std::ostream* out) { *out << "speed " << c.speed; }

class ClassicBursts : public ClassicPump, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(ClassicBursts, GivesTheEngineItsTicksInBurstsOfOneClassicFrame) {
  const BurstCase c = GetParam();
  game_.scripted.speed = c.speed;
  const std::vector<int> calls = Frames(c.firstFrame + 3 * c.period);
  for (int frame = 1; frame <= static_cast<int>(calls.size()); ++frame) {
    const bool burst = frame >= c.firstFrame && (frame - c.firstFrame) % c.period == 0;
    EXPECT_EQ(calls[frame - 1], burst ? c.calls : 0) << "speed " << c.speed << " frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ClassicBursts,
                         ::testing::Values(BurstCase{6, 7, 6, 24},    // more than 24 gathered ticks
                                           BurstCase{2, 7, 6, 24},    // below 6 counts as 6
                                           BurstCase{0, 7, 6, 24},
                                           BurstCase{10, 11, 10, 40}),
                         [](const ::testing::TestParamInfo<BurstCase>& info) {
                           return "Speed" + std::to_string(info.param.speed);
                         });

TEST_F(ClassicPump, TheSecondCallbackRunsAtItsOwnRate) {
  game_.scripted.speed = 6;
  vrask::vraskState().host.secondCallback = &CountSecond;
  vrask::vraskState().host.secondRate = 60;  // every 4 ticks: once per 1/60 s frame
  Frames(12);
  EXPECT_EQ(g_secondCalls, 12);
}

TEST_F(ClassicPump, NoTicksWhileTheRoomDataIsMissingOrTheJobIsSuspended) {
  game_.scripted.speed = 6;
  game_.scripted.room = 5;  // no room data is held for room 5
  for (int calls : Frames(20)) EXPECT_EQ(calls, 0);
  game_.scripted.room = 0;
  game_.PauseClassicFiber();
  game_.PumpClassicTimer();  // the suspension takes effect at the next pass
  for (int calls : Frames(20)) EXPECT_EQ(calls, 0);
  game_.ResumeClassicFiber();
  int total = 0;
  for (int calls : Frames(7)) total += calls;
  EXPECT_EQ(total, 24) << "the clock runs again after the resume";
}

TEST_F(ClassicPump, NothingRunsWithoutTheEnginesTimer) {
  vrask::hostRemoveTimer();
  game_.scripted.speed = 6;
  for (int calls : Frames(14)) EXPECT_EQ(calls, 0);
}

// Every classic game starts from a fresh engine, whose voice mode (voice and
// text, or voice only) is the player's subtitle choice: the first game and the
// next one alike find it waiting on the command ring when they start.
TEST_F(ClassicPump, EveryGameStartsWithThePlayersSubtitles) {
  for (const uint8_t subtitles : {uint8_t{1}, uint8_t{0}}) {
    SCOPED_TRACE(subtitles);
    game_.GetMutableOptions().SetSubtitles(subtitles);
    game_.StopClassicFiber();
    vrask::ClassicCommandRing::Ring* ring = vrask::ClassicCommandRing::Instance();
    ASSERT_NE(ring, nullptr);
    vrask::ClassicCommand command;
    while (ring->Pop(&command)) {
    }
    ASSERT_TRUE(game_.StartClassicFiber());
    ring = vrask::ClassicCommandRing::Instance();
    ASSERT_NE(ring, nullptr);
    int told = 0;
    while (ring->Pop(&command)) {
      if (command.code != vrask::kCmdSetSubtitles) continue;
      ++told;
      EXPECT_EQ(command.value, subtitles);
    }
    EXPECT_EQ(told, 1);
  }
}

}  // namespace
