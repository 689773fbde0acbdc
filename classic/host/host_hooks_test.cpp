#include "classic/host/host_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "runtime/fiber_manager.h"

namespace vrask {
namespace {

// The host side of a yield: counts yields and, like the game shell, opens the
// gate again after a number of frames.
int g_yields = 0;
int g_reopenAfter = 0;
void countingYield() {
  ++g_yields;
  if (g_reopenAfter > 0 && g_yields == g_reopenAfter) vraskState().host.runGate = -1;
}

class HostHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetVraskState();
    SetClassicHostServices({&shell_, &presentation_, &audio_});
    vraskState().host.yieldJob = countingYield;
    g_yields = 0;
    g_reopenAfter = 0;
  }
  void TearDown() override {
    SetClassicHostServices({});
    resetVraskState();
  }
  HeadlessClassicShell shell_;
  HeadlessClassicPresentation presentation_;
  HeadlessClassicAudio audio_;
};

TEST_F(HostHooksTest, RunGateHoldsCountsAndFrees) {
  HostState& host = vraskState().host;
  hostWaitTick();
  EXPECT_EQ(g_yields, 1);  // a free gate: one yield per wait

  host.runGate = 3;
  for (int i = 0; i < 3; ++i) hostYieldTick();
  EXPECT_EQ(host.runGate, 0);
  EXPECT_EQ(g_yields, 4);

  // The gate is now 0: the next wait keeps yielding until the shell reopens it.
  g_reopenAfter = 10;
  hostWaitTick();
  EXPECT_EQ(g_yields, 10);
  EXPECT_EQ(host.runGate, -1);
}

TEST_F(HostHooksTest, LatchedClickIsSeenExactlyOnce) {
  HostState& host = vraskState().host;
  hostSetMousePos(100, 50);
  host.latchedButtons = 1;  // clicked and released between two engine passes
  int16_t x = 0, y = 0, buttons = 0;
  hostGetMouse(&x, &y, &buttons);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(buttons, 1);
  hostGetMouse(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
  host.heldButtons = 2;
  hostGetMouse(&x, &y, &buttons);
  hostGetMouse(&x, &y, &buttons);
  EXPECT_EQ(buttons, 2);  // held buttons stay
  hostPostKey(27);
  EXPECT_EQ(hostGetKey(), 27);
  EXPECT_EQ(hostGetKey(), 0);
}

TEST_F(HostHooksTest, FrameIsPublishedOnlyWhileClassicArtIsWanted) {
  struct Case {
    uint8_t shown;
    float current, target;
    uint8_t flagA;
    bool published;
  };
  const Case cases[] = {{0, 0, 0, 0, false}, {1, 0, 0, 0, true}, {0, 0.5f, 1, 0, true}, {0, 1, 1, 1, true}};
  for (const Case& c : cases) {
    hostInstallTimer(nullptr);
    shell_.classicPictureShown = c.shown;
    shell_.artFadeCurrent = c.current;
    shell_.artFadeTarget = c.target;
    shell_.interfaceFlagA = c.flagA;
    hostWaitTick();
    EXPECT_EQ(vraskState().host.publishedFrame != nullptr, c.published);
  }
  hostRemoveTimer();
  EXPECT_EQ(vraskState().host.publishedFrame, nullptr);
  EXPECT_EQ(vraskState().host.timerInstalled, 0);
}

TEST_F(HostHooksTest, SpeechIdleAsksAudioAndSubtitles) {
  EXPECT_EQ(hostSpeechIdle(), 1);
  audio_.client.speechPlaying = true;
  EXPECT_EQ(hostSpeechIdle(), 0);
  audio_.client.speechPlaying = false;
  presentation_.hasSubtitlesHandler = true;
  presentation_.subtitleSeconds = 0.5f;
  EXPECT_EQ(hostSpeechIdle(), 0);
  presentation_.subtitleSeconds = 0;
  EXPECT_EQ(hostSpeechIdle(), 1);
}

TEST_F(HostHooksTest, AudioHooksScaleTheirValues) {
  const int player = 0;
  hostSetMusicCueVolume(&player, 4, 127);
  hostSetMusicCueSpeed(&player, 4, 3, 2);
  hostSetMusicCueTranspose(&player, 4, 9, -12);
  hostSetMusicCueDetune(&player, 4, 9, 384);  // 384 / 32 = 12 semitones
  hostJumpMusicCue(&player, 4, 2, 99, 1000, 480000);  // 480000 / 480 x 1000 / 1000 ms
  hostSetMusicCueSpeed(&player, 4, 3, 0);     // a zero base keeps the normal speed
  const std::vector<std::string>& calls = audio_.client.calls;
  ASSERT_EQ(calls.size(), 6u);
  auto value = [&](size_t i) { return calls[i].substr(calls[i].rfind(' ') + 1); };
  EXPECT_EQ(value(0), "1.000000");
  EXPECT_EQ(value(1), "1.500000");
  EXPECT_EQ(value(2), "0.500000");
  EXPECT_EQ(value(3), "2.000001");  // 2^(1/12) raised in single precision
  EXPECT_EQ(value(4), "1000.000000");
  EXPECT_EQ(value(5), "1.000000");
}

TEST_F(HostHooksTest, SlotZeroStashesTheRoomChangeTarget) {
  HostState& host = vraskState().host;
  host.roomChangeTarget = 12;
  hostMarkSlotZeroSaved();
  EXPECT_EQ(hostSlotZeroSaved(), 1);
  host.roomChangeTarget = 0;
  hostMarkSlotZeroLoaded();
  EXPECT_EQ(host.roomChangeTarget, 12);
  EXPECT_EQ(hostSlotZeroSaved(), 0);
  hostSetSlotZeroSaved(5);
  EXPECT_EQ(hostSlotZeroSaved(), 1);
  hostSetSlotZeroSaved(-1);
  EXPECT_EQ(hostSlotZeroSaved(), 0);
}

}  // namespace
}  // namespace vrask

namespace vrask {
namespace {

// The engine as the game shell runs it: a job on a fiber manager, held by the
// run gate, ending through a fatal error caught inside its own job.
struct JobProbe {
  int passes = 0;
  EngineExit exit;
};

int32_t engineJobBody(void* data) {
  auto* probe = static_cast<JobProbe*>(data);
  probe->exit = runEngineJob([probe] {
    for (;;) {
      hostWaitTick();
      if (++probe->passes == 3) fatalError("Room %d not a valid room", 99);
    }
  });
  return 0;
}

TEST(HostHooksJobTest, GateHoldsTheEngineJobAndAFatalErrorEndsIt) {
  resetVraskState();
  qon::FiberManager manager;
  ASSERT_TRUE(manager.Initialize());
  JobProbe probe;
  qon::JobHandle job = manager.CreateJob("Vrask", engineJobBody, &probe);
  vraskState().host.runGate = 0;
  manager.RunOnce();  // runs to its first wait and stays there
  manager.RunOnce();
  EXPECT_EQ(probe.passes, 0);
  vraskState().host.runGate = 2;  // two more waits, then held again
  for (int i = 0; i < 4; ++i) manager.RunOnce();
  EXPECT_EQ(probe.passes, 2);
  EXPECT_FALSE(job.IsDone());
  vraskState().host.runGate = -1;
  manager.RunUntilIdle();
  EXPECT_TRUE(job.IsDone());
  EXPECT_EQ(probe.passes, 3);
  EXPECT_TRUE(probe.exit.fatal);
  EXPECT_EQ(probe.exit.message, "[TREMK] Error: Room 99 not a valid room");
  manager.Shutdown();
  resetVraskState();
}

}  // namespace
}  // namespace vrask
