#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/zindle/zindle_test_data.h"
#include "zindle/host_interface.h"
#include "zindle/zindle_state.h"

namespace {

using zindle_test::BuildGame;
using zindle_test::RunningZindle;

// Script 1 sets the frame delay, then counts frames in v100 (its first count
// runs at start-up, inside ZindleStart).
std::string countingGame(int delay) {
  return std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, )" + std::to_string(delay) + R"(
loop:
  inc v100
  yield
  jump @loop
end
)";
}

TEST(ZindleFrameLoop, DelayZeroRunsOneFramePerPassWithoutTicks) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(0)));
  EXPECT_EQ(z.Var(100), 1);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(100), 6);
}

// A start begins a game of its own: frames count from it, and a save or load
// asked of the game stopped before does not run in it; one asked before the
// start (a load chosen in the menu) does.
TEST(ZindleFrameLoop, AStartCountsItsOwnFramesAndRunsOnlyItsOwnRequests) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(0)));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(z.Pass(0));
  zindle::HostState& host = zindle::zs().host;
  ASSERT_GE(host.frames, 5u);
  struct Case {
    const char* what;
    bool save;
    bool beforeStop;  // asked of the game that then stops
  };
  const Case cases[] = {{"a save asked of the stopped game", true, true},
                        {"a load asked of the stopped game", false, true},
                        {"a load asked before the start", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto ask = [&c] { c.save ? zindle::ZindleRequestSave(3) : zindle::ZindleRequestLoad(3); };
    if (c.beforeStop) ask();
    zindle::ZindleStop();
    if (!c.beforeStop) ask();
    zindle::ZindleStart();
    EXPECT_EQ(host.frames, 0u);
    EXPECT_EQ(host.saveRequested, 0u);
    EXPECT_EQ(host.loadRequested, c.beforeStop ? 0u : 1u);
    zindle::ZindleClearPendingRequests();
  }
}

TEST(ZindleFrameLoop, AFrameWaitsForFourTicksPerUnitOfDelay) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(2)));
  ASSERT_TRUE(z.Pass(4));  // 4 ticks: one unit of two
  EXPECT_EQ(z.Var(100), 1);
  ASSERT_TRUE(z.Pass(4));  // 8: the frame runs
  EXPECT_EQ(z.Var(100), 2);
  ASSERT_TRUE(z.Pass(3));
  ASSERT_TRUE(z.Pass(3));
  EXPECT_EQ(z.Var(100), 2);
  ASSERT_TRUE(z.Pass(2));
  EXPECT_EQ(z.Var(100), 3);
}

TEST(ZindleFrameLoop, ManyTicksAdvanceTheScriptTimersAtMostFifteenSteps) {
  const std::string scripts = std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  delay 20
  set v101, 1
  end-script
end
)";
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, scripts));
  ASSERT_TRUE(z.Pass(400));  // 100 timing steps' worth of ticks
  EXPECT_EQ(z.Var(101), 0);
  ASSERT_TRUE(z.Pass(400));
  EXPECT_EQ(z.Var(101), 1);
}

TEST(ZindleFrameLoop, StopWhileTheJobWaitsForTicksCompletes) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(200)));
  ASSERT_TRUE(z.Pass(0));
  ASSERT_TRUE(zindle::ZindleIsRunning());
  zindle::ZindleStop();
  EXPECT_FALSE(zindle::ZindleIsRunning());
}

TEST(ZindleFrameLoop, AFrameRunOutsideTheJobTakesTheTicksThereAreAndReturns) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(10)));
  // As the save manager does: one frame on the main thread, no job to yield.
  EXPECT_TRUE(zindle::ZindleFrame());
  EXPECT_EQ(z.Var(100), 2);
}

TEST(ZindleFrameLoop, TheRecordsLeadingValuesAreZeroAndThePaletteIsEga) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(0)));
  zindle::ZindleFrameRecord record;
  record.words[0] = 7;
  record.words[1] = -3;
  zindle::ZindleStepAndCopyFrame(&record);
  EXPECT_EQ(record.words[0], 0);
  EXPECT_EQ(record.words[1], 0);
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 256; ++i) EXPECT_EQ(record.palette[i], 0xFF000000u | ega[i % 16]) << i;
}

TEST(ZindleFrameLoop, TheTickHooksReportTheRateAndVariable25) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingGame(9)));
  const zindle::ZindleTimerHooks hooks = zindle::ZindleGetTimerHooks();
  EXPECT_NE(hooks.callback, nullptr);
  EXPECT_EQ(hooks.rate, 240);
  EXPECT_EQ(hooks.speed, 9);
}

TEST(ZindleFrameLoop, GameOverTextShowsNothingAndTheGameRunsOn) {
  const std::string scripts = std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  print 255, "            THE GAME IS OVER"
loop:
  inc v100
  yield
  jump @loop
end
)";
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, scripts));
  z.Frames(3);
  EXPECT_TRUE(zindle::ZindleIsGameOver());
  for (const uint8_t c : zindle::zs().text.message) EXPECT_EQ(c, ' ');
  EXPECT_EQ(z.Var(100), 4);
  EXPECT_TRUE(zindle::ZindleIsRunning());
}

TEST(ZindleFrameLoop, AFatalErrorShowsItsNumberAndEndsTheJobAfterTheFrame) {
  // An illegal opcode (0x6B) as raw bytes: the assembler never writes one.
  zindle_builder::ZindleData data = BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  yield
  set v102, 1
end
)");
  // Replace the last instruction's opcode (set = 0x1A) with 0x6B.
  std::vector<uint8_t>& file = data.files[1];
  bool replaced = false;
  for (size_t i = 0; i + 3 < file.size(); ++i) {
    if (file[i] == 0x1A && file[i + 1] == 102 && file[i + 2] == 1 && file[i + 3] == 0) {
      file[i] = 0x6B;
      replaced = true;
    }
  }
  ASSERT_TRUE(replaced);
  RunningZindle z(data);
  EXPECT_FALSE(z.Pass(0));  // the frame ends the job
  EXPECT_EQ(zindle::zs().host.lastError, 12);
  EXPECT_EQ(std::memcmp(zindle::zs().text.message, "ERROR #12", 9), 0);
  EXPECT_EQ(zindle::zs().text.messageColour, 5);
  // The message line reached the screen: "E" in colour 5 in the first cell.
  bool drawn = false;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) drawn = drawn || z.Record().screen[y * 320 + x] == 5;
  }
  EXPECT_TRUE(drawn);
  EXPECT_EQ(z.Var(102), 0);
}

TEST(ZindleFrameLoop, ObjectsFiveHundredAndFiveFortyAreHiddenFromPointingEachFrame) {
  RunningZindle z(BuildGame(std::string(zindle_test::kOneRoomSource) + "objects 600\n", countingGame(0)));
  zindle::zs().room.objectFlags[500] = 0;
  zindle::zs().room.objectFlags[540] = 0x0F;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(zindle::zs().room.objectFlags[500], 0x20);
  EXPECT_EQ(zindle::zs().room.objectFlags[540], 0x2F);
}

TEST(ZindleFrameLoop, ARoomChangesAutosaveRunsThroughScripts163And164AndAFailedOneAsksNothingOfTheHost) {
  const std::string scripts = std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  enter-room 1
  end-script
end
)";
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, scripts));
  EXPECT_EQ(zindle::zs().host.saveRequested, 1u);  // entering room 1 asked for it
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(250), 2);                           // the save's result: the stream did not open
  EXPECT_EQ(zindle::zs().host.saveRequested, 0u);     // done
  EXPECT_FALSE(zindle::ZindleHasSaveRequest());       // nothing written: nothing for the host to keep
}

TEST(ZindleFrameLoop, AWrittenAutosaveAsksTheHostOnce) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  enter-room 1
  end-script
end
)"));
  ASSERT_TRUE(z.Pass(0));
  zindle::HostState& host = zindle::zs().host;
  host.saveDone = 1;  // as a save into slot 0 that was written
  host.saveResult = 0;
  host.saveLoadSlot = 0;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_TRUE(zindle::ZindleHasSaveRequest());
  zindle::ZindleClearSaveRequest();
  ASSERT_TRUE(z.Pass(0));
  EXPECT_FALSE(zindle::ZindleHasSaveRequest());
  host.saveDone = 1;  // a save into another slot
  host.saveLoadSlot = 3;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_FALSE(zindle::ZindleHasSaveRequest());
}

TEST(ZindleFrameLoop, AFatalErrorInAFrameRunDirectlyWhileTheJobWaitsEndsThatFrame) {
  zindle_builder::ZindleData data = BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 200
  yield
  set v102, 1
end
)");
  std::vector<uint8_t>& file = data.files[1];
  bool replaced = false;
  for (size_t i = 0; i + 3 < file.size(); ++i) {
    if (file[i] == 0x1A && file[i + 1] == 102 && file[i + 2] == 1 && file[i + 3] == 0) {
      file[i] = 0x6B;  // an illegal opcode
      replaced = true;
    }
  }
  ASSERT_TRUE(replaced);
  RunningZindle z(data);
  ASSERT_TRUE(z.Pass(0));  // the job's frame waits for ticks
  EXPECT_FALSE(zindle::ZindleFrame());  // the host's own frame meets the illegal opcode
  EXPECT_EQ(zindle::zs().host.lastError, 12);
  EXPECT_FALSE(z.Pass(1000));  // the job finishes its frame and ends
}

}  // namespace
