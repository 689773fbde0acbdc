/*
 * Checks the command ring's order, refusals and waiting rules by posting commands whose callback
 * logs each (code, value) pair and comparing the log once Run returns. Codes outside the enum have
 * no operation, so they serve as markers around a save or a load. Tests that post a save or a load
 * drain the ring inside an engine job and set passWait first, since that flag decides whether such
 * a command may run; the others call Run directly.
 */
#include "classic/host/classic_command_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"

namespace vrask {
namespace {

// A global, because the callback type is a plain function pointer and cannot carry a capture.
std::vector<std::pair<int, int>> g_calls;
void record(int code, int value) { g_calls.push_back({code, value}); }

// Saves and loads write their result into variable 71: they run in an engine
// (with no room and no save buffers, so both fail).
void runInEngine() {
  const EngineExit exit = runEngineJob([] {
    initHeap(256);
    // The count is set before the tables are allocated; 200 covers variable 71.
    vraskState().data.maxs[format::kMaxsVariables] = 200;
    allocEngineTables();
    ClassicCommandRing::Run();
  });
  // An ASSERT in a helper leaves only the helper, so the calling test still goes on to its own
  // checks.
  ASSERT_FALSE(exit.fatal) << exit.message;
}

class ClassicCommandRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    g_calls.clear();
    ClassicCommandRing::Create();
  }
  void TearDown() override {
    // Create keeps a ring that already exists, so this is what stops leftover commands from
    // reaching the next test.
    ClassicCommandRing::Destroy();
    resetWholeEngine();
  }
};

TEST_F(ClassicCommandRingTest, UnknownCodesOnlyCallTheirCallbackInOrder) {
  ASSERT_TRUE(ClassicCommandRing::Post(13, 1, record));
  ASSERT_TRUE(ClassicCommandRing::Post(200, 2, record));
  // The null callback is skipped, so three commands leave two log entries.
  ASSERT_TRUE(ClassicCommandRing::Post(77, 3, nullptr));
  ClassicCommandRing::Run();
  const std::vector<std::pair<int, int>> expected = {{13, 1}, {200, 2}};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(ClassicCommandRing::Instance()->Pending(), 0);
}

TEST_F(ClassicCommandRingTest, LoadCommandDropsEveryCommandQueuedBehindIt) {
  vraskState().host.passWait = true;
  ClassicCommandRing::Post(50, 0, record);
  ClassicCommandRing::Post(kCmdLoadGame, 3, record);
  ClassicCommandRing::Post(51, 0, record);
  ClassicCommandRing::Post(52, 0, record);
  runInEngine();
  // 51 and 52 are cleared before the load runs; the load's own callback still comes, since Run
  // holds a copy of the command.
  const std::vector<std::pair<int, int>> expected = {{50, 0}, {kCmdLoadGame, 3}};
  EXPECT_EQ(g_calls, expected);
}

// Saves and loads run only at a pass's own wait; in any nested wait they and
// everything queued behind them wait, while the commands before them run.
TEST_F(ClassicCommandRingTest, SavesAndLoadsWaitForThePassWaitWithTheCommandsBehindThem) {
  for (int code : {kCmdSaveGame, kCmdLoadGame}) {
    g_calls.clear();
    ClassicCommandRing::Instance()->Clear();
    ClassicCommandRing::Post(50, 0, record);
    ClassicCommandRing::Post(code, 3, record);
    ClassicCommandRing::Post(51, 0, record);
    vraskState().host.passWait = false;
    runInEngine();
    EXPECT_EQ(g_calls, (std::vector<std::pair<int, int>>{{50, 0}})) << "code " << code;
    // The save or load was only peeked at, so it and 51 are the two left.
    EXPECT_EQ(ClassicCommandRing::Instance()->Pending(), 2) << "code " << code;
    vraskState().host.passWait = true;
    runInEngine();
    const std::vector<std::pair<int, int>> atPassWait =
        code == kCmdLoadGame ? std::vector<std::pair<int, int>>{{50, 0}, {code, 3}}
                             : std::vector<std::pair<int, int>>{{50, 0}, {code, 3}, {51, 0}};
    EXPECT_EQ(g_calls, atPassWait) << "code " << code;
    EXPECT_TRUE(vraskState().host.passWait) << "the pass wait is given back after the command";
  }
}

TEST_F(ClassicCommandRingTest, FullRingRefusesAndCountsWithoutLosingPendingCommands) {
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(ClassicCommandRing::Post(100, i, record));
  // The ring of 100 entries takes 99 commands, so the hundredth is refused.
  EXPECT_FALSE(ClassicCommandRing::Post(100, 99, record));
  EXPECT_EQ(ClassicCommandRing::Instance()->Refused(), 1u);
  ClassicCommandRing::Run();
  ASSERT_EQ(g_calls.size(), 99u);
  EXPECT_EQ(g_calls.back().second, 98);
}

}  // namespace
}  // namespace vrask
