/*
 * Checks the sentence queue against a small sentence script that records what it was given and
 * then waits. Tests push sentences and call runSentenceQueue by hand, one call standing for one
 * pass, and read order, objects and run count from variables 110 to 113. Because the script stays
 * busy after recording, a test must call FinishSentenceScript before the next sentence can start,
 * unless it freezes or stops the script.
 */
#include "classic/engine/sentence_queue.h"

#include <gtest/gtest.h>

#include <functional>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// The sentence script appends each verb to v110 as a decimal digit (v110 * 10
// + verb), counts its runs in v111, then stays busy for 5 units.
const char kSentenceScript[] = R"(
script 3 room=1
  push v110
  push 10
  mul
  push l0
  add
  set v110
  inc v111
  push l1
  set v112
  push l2
  set v113
  push 5
  delay
  end_script
end
)";

class SentenceQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  void Run(const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData(kSentenceScript));
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      // runSentenceQueue reads variable 33 on each pass to learn which script to start, so it must
      // name script 3 before the body runs.
      writeVariable(33, 3);
      body();
    });
    // ASSERT_FALSE returns from the enclosing function, so Run has to stay void. A fatal error
    // also skips whatever was left of the body.
    ASSERT_FALSE(exit.fatal) << exit.message;
  }
  // Lets the busy sentence script finish its delay and end.
  static void FinishSentenceScript() {
    // 15 units carry the delay of 5 well past zero. Reaching exactly zero would leave the script
    // waiting another pass.
    advanceScriptDelays(15);
    runAllScripts();
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(SentenceQueueTest, LaterSentenceRunsFirstOnePerPassWhileTheScriptIsIdle) {
  Run([] {
    EXPECT_TRUE(queueSentence(1, 10, 0));
    EXPECT_TRUE(queueSentence(2, 20, 21));
    runSentenceQueue();
    EXPECT_EQ(readVariable(110), 2);
    EXPECT_EQ(readVariable(112), 20);
    EXPECT_EQ(readVariable(113), 21);
    runSentenceQueue();  // the script still waits: the older sentence waits too
    EXPECT_EQ(readVariable(111), 1);
    EXPECT_EQ(sentenceCount(), 1);
    EXPECT_TRUE(isScriptRunning(3));
    FinishSentenceScript();
    runSentenceQueue();
    // The older sentence came second: 2 * 10 + 1 = 21.
    EXPECT_EQ(readVariable(110), 21);
    EXPECT_EQ(readVariable(112), 10);
    EXPECT_FALSE(sentenceQueued());
    FinishSentenceScript();
    runSentenceQueue();
    EXPECT_EQ(readVariable(111), 2);
  });
}

TEST_F(SentenceQueueTest, SentenceAboutOneObjectTwiceIsDroppedWithoutRunning) {
  Run([] {
    // Object B is 0 here and object A is 10, so this sentence does not count as naming one object
    // twice.
    queueSentence(1, 10, 0);
    queueSentence(4, 30, 30);
    runSentenceQueue();
    EXPECT_EQ(readVariable(111), 0);  // that pass ran nothing
    EXPECT_EQ(sentenceCount(), 1);
    // The dropped sentence used up the pass before; the older one runs only now.
    runSentenceQueue();
    EXPECT_EQ(readVariable(110), 1);
  });
}

TEST_F(SentenceQueueTest, SeventhSentenceIsRefusedAndTheSixKeepTheirOrder) {
  Run([] {
    for (int verb = 1; verb <= 6; ++verb) EXPECT_TRUE(queueSentence(verb, 10 * verb, 0));
    EXPECT_FALSE(queueSentence(7, 70, 0));
    EXPECT_EQ(sentenceCount(), 6);
    for (int verb = 6; verb >= 1; --verb) {
      runSentenceQueue();
      // Order is read from object A, 60 down to 10, because six digits in variable 110 would not
      // fit the 16-bit stack values.
      EXPECT_EQ(readVariable(112), 10 * verb);
      FinishSentenceScript();
    }
    EXPECT_EQ(readVariable(111), 6);
    EXPECT_FALSE(sentenceQueued());
  });
}

TEST_F(SentenceQueueTest, TopIndexOfOneHundredTwentyEightOrMoreCountsAsEmpty) {
  Run([] {
    inputState().sentenceTop = 200;
    EXPECT_FALSE(sentenceQueued());
    runSentenceQueue();
    EXPECT_EQ(readVariable(111), 0);
    // A count of 0 puts the new entry at index 0, so the top goes from 200 to 0.
    EXPECT_TRUE(queueSentence(5, 50, 0));
    EXPECT_EQ(inputState().sentenceTop, 0);
  });
}

TEST_F(SentenceQueueTest, FrozenTopEntryWaitsAndAFrozenScriptCountsAsIdle) {
  Run([] {
    queueSentence(1, 10, 0);
    queueSentence(2, 20, 0);
    // Index 1 is the top of the two entries. Freezing it also holds back the unfrozen one below,
    // as only the top is looked at.
    inputState().sentences[1].frozen = 1;
    EXPECT_TRUE(sentenceQueued());
    EXPECT_FALSE(sentenceQueuedAndNotFrozen());
    runSentenceQueue();
    EXPECT_EQ(readVariable(111), 0);
    inputState().sentences[1].frozen = 0;
    runSentenceQueue();
    EXPECT_EQ(readVariable(110), 2);
    // Script 3 was started without freeze resistance, so level 0 freezes it, and the busy check
    // passes over frozen slots.
    freezeScripts(0);
    runSentenceQueue();  // the waiting script is frozen: the next sentence starts
    EXPECT_EQ(readVariable(110), 21);
  });
}

TEST_F(SentenceQueueTest, StopSentenceEmptiesTheQueueStopsTheScriptAndDropsInput) {
  Run([] {
    queueSentence(1, 10, 0);
    queueSentence(2, 20, 0);
    // Sentence 2 is now running and sentence 1 still queued, so the stop has both a script and an
    // entry to clear.
    runSentenceQueue();
    ASSERT_TRUE(isScriptRunning(3));
    inputState().pendingInput = kClickFirst;
    stopSentence();
    EXPECT_FALSE(sentenceQueued());
    EXPECT_FALSE(isScriptRunning(3));
    EXPECT_EQ(inputState().pendingInput, 0);
    // This comes from clearInput, which stopSentence calls before it zeroes the pending input.
    EXPECT_EQ(inputState().leftButton, kButtonReported);
  });
}

}  // namespace
}  // namespace vrask
