/*
 * Checks how script slots start, nest, wait, freeze and stop, by running small assembled scripts
 * in a real engine. Each test hands its script source to Run, which writes the data, opens it and
 * calls the test's body inside the fatal guard. The body drives the passes itself, with no main
 * loop, and reads the outcome from variables the scripts set. A fatal error comes back in the
 * EngineExit, so tests inspect it after Run returns.
 */
#include "classic/engine/scripts.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/stack_machine.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

class ScriptsTest : public ::testing::Test {
 protected:
  // The engine's state is global, so it is reset before the test and again after it, leaving
  // nothing for the next one.
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  // Loads the data and runs body inside the engine's fatal guard.
  EngineExit Run(const std::string& scripts, int heapKb, const std::function<void()>& body) {
    // The data must be on disk before openBuiltData runs inside the job.
    folder_.Write(classic_asm::BuildScriptData(scripts));
    return runEngineJob([&] {
      openBuiltData(heapKb);
      body();
    });
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(ScriptsTest, CompactionMidScriptKeepsTheNextFetchOnTheSameCode) {
  // Script 1 allocates an array that only fits after the heap slid the
  // script's own block down over a freed hole.
  const char scripts[] = R"(
script 1 room=1
  push 1
  set v70
  push 8500
  dim 203 v71
  push 5
  set v72
  end_script
end
)";
  const uint8_t* before = nullptr;
  const uint8_t* after = nullptr;
  const EngineExit exit = Run(scripts, 64, [&] {
    allocGlob(kResTemp, 1, 8000);
    before = getGlob(kResScript, 1);
    // Leaves about 1600 bytes free. With the 8000 freed next that is about 9600 in two pieces,
    // neither of which holds the array's 8500 alone, so the heap has to compact.
    allocGlob(kResTemp, 2, static_cast<int32_t>(heapTotalFree()) - 1600);
    freeGlob(kResTemp, 1);
    startScript(1, 0, 0, nullptr);
    after = getGlob(kResScript, 1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  // Without a changed address the check of variable 72 would say nothing about moved code.
  EXPECT_NE(before, after);
  EXPECT_EQ(readVariable(70), 1);
  // Set after the array is allocated, so 5 here means the fetch went on at the same position in
  // the moved block.
  EXPECT_EQ(readVariable(72), 5);
}

TEST_F(ScriptsTest, DelayReachingExactlyZeroWaitsOneMorePass) {
  const EngineExit exit = Run("script 1 room=1\n  push 4\n  delay\n  inc v80\n  end_script\nend\n", 256, [] {
    // The start runs the script at once up to its delay, so the increment is still ahead.
    startScript(1, 0, 0, nullptr);
    advanceScriptDelays(2);
    advanceScriptDelays(2);  // exactly 0
    runAllScripts();
    EXPECT_EQ(readVariable(80), 0);
    // 4 - 2 - 2 left exactly 0; one more unit takes the delay past zero and the next pass resumes
    // the script.
    advanceScriptDelays(1);
    runAllScripts();
    EXPECT_EQ(readVariable(80), 1);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ScriptsTest, NonRecursiveStartRestartsInANewSlotAndFreesTheOld) {
  const EngineExit exit = Run("script 2 room=1\n  inc v81\n  break\n  end_script\nend\n", 256, [] {
    startScript(2, 0, 0, nullptr);
    int slots = 0;
    for (const ScriptSlot& slot : scriptState().slots) slots += slot.number == 2 && slot.status != kSlotFree;
    EXPECT_EQ(slots, 1);
    // With recursive 0 the running instance is stopped first, so the count stays at one.
    startScript(2, 0, 0, nullptr);
    slots = 0;
    for (const ScriptSlot& slot : scriptState().slots) slots += slot.number == 2 && slot.status != kSlotFree;
    EXPECT_EQ(slots, 1);
    startScript(2, 0, 1, nullptr);  // recursive: a second instance
    slots = 0;
    for (const ScriptSlot& slot : scriptState().slots) slots += slot.number == 2 && slot.status != kSlotFree;
    EXPECT_EQ(slots, 2);
    // Each of the three starts ran the script to its break at once, the restart included.
    EXPECT_EQ(readVariable(81), 3);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ScriptsTest, NestedScriptThatStopsItsCallerEndsTheCallersTurn) {
  const char scripts[] = R"(
script 1 room=1
  push 0
  push 2
  push 0
  start_script
  push 1
  set v82            ; never reached: script 2 stopped this script
  end_script
end
script 2 room=1
  push 1
  stop_script
  push 1
  set v83
  end_script
end
)";
  const EngineExit exit = Run(scripts, 256, [] {
    startScript(1, 0, 0, nullptr);
    EXPECT_EQ(readVariable(82), 0);
    EXPECT_EQ(readVariable(83), 1);
    EXPECT_FALSE(isScriptRunning(1));
    // The nesting entry is popped even though the caller it names was stopped meanwhile.
    EXPECT_EQ(scriptState().nestingDepth, 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ScriptsTest, FrozenSlotsSkipTheirTurnUntilEveryFreezeIsUndone) {
  const char scripts[] = R"(
script 3 room=1
loop:
  inc v84
  break
  jmp loop
end
script 4 room=1
loop:
  inc v85
  break
  jmp loop
end
)";
  const EngineExit exit = Run(scripts, 256, [] {
    startScript(3, 0, 0, nullptr);
    startScript(4, 1, 0, nullptr);  // freeze resistant
    freezeScripts(1);
    freezeScripts(1);
    runAllScripts();
    // Both scripts ran once when started. In this pass only the resistant one gets a turn, giving
    // 1 and 2.
    EXPECT_EQ(readVariable(84), 1);
    EXPECT_EQ(readVariable(85), 2);
    unfreezeScripts();
    runAllScripts();
    // Two freezes and one unfreeze leave one freeze standing, so script 3 still waits while script
    // 4 reaches 3.
    EXPECT_EQ(readVariable(84), 1);
    unfreezeScripts();
    runAllScripts();
    EXPECT_EQ(readVariable(84), 2);
    freezeScripts(128);  // level 128 freezes resistant slots too
    runAllScripts();
    // Script 4 reached 4 in the pass before this freeze and stays there.
    EXPECT_EQ(readVariable(85), 4);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ScriptsTest, StoppingAScriptWithAnOpenCutsceneIsFatal) {
  const char scripts[] = R"(
script 5 room=1
  push 0
  begin_cutscene
  break
  end_cutscene
  end_script
end
)";
  const EngineExit exit = Run(scripts, 256, [] {
    // The script breaks between begin_cutscene and end_cutscene, so its slot is alive with the
    // cutscene open.
    startScript(5, 0, 0, nullptr);
    stopScript(5);
  });
  EXPECT_EQ(exit.message, "[TREMK] Error: Script 5 stopped with active cutscene/override");
}

}  // namespace
}  // namespace vrask
