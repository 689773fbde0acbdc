/*
 * Assembles small games from script text, lets the interpreter run them and checks what they leave
 * in the variables, tables and error number. Constructing RunningZindle already runs script 1, so
 * many tests check results without a further pass; the timing tests go on frame by frame with
 * Pass. The last test runs no script and compares entries of the dispatch table.
 */
#include "zindle/scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/zindle/zindle_test_data.h"
#include "zindle/fatal_error.h"
#include "zindle/opcode_handlers.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;
using zindle_test::BuildGame;
using zindle_test::RunningZindle;

// A game whose script 1 is `body` (frame delay 0 unless it sets one), plus `more` units.
zindle_builder::ZindleData game(const std::string& body, const std::string& more = "") {
  return BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + "script 1 file=1\n  set v25, 0\n" + body +
                                                    "\n  end-script\nend\n" + more);
}

// 1603 is 100 x 16 + 3. v111 takes the bit before the last line clears it, so variable 100 ends at
// 0 while v111 keeps 1. 5000 lies past the last bit, 4095, and v113 shows that the script went on
// after using it.
TEST(ZindleScripts, BitVariablesAliasTheVariablesAndTheirNumberWrapsAt16Bits) {
  RunningZindle z(game(R"(
  set-bit 1603, 0, 1      ; variable 100, bit 3
  set-bit 65535, 17, 1    ; 65535 + 17 wraps to 16: variable 1, bit 0
  get-bit v110, 65535, 17
  get-bit v111, 1603, 0
  set-bit 5000, 0, 1      ; past the variables: not written
  get-bit v112, 5000, 0
  set v113, 1
  set-bit 1603, 0, 0)"));
  EXPECT_EQ(z.Var(100), 0);
  EXPECT_EQ(z.Var(1), 1);
  EXPECT_EQ(z.Var(110), 1);
  EXPECT_EQ(z.Var(111), 1);
  EXPECT_EQ(z.Var(112), 0);
  EXPECT_EQ(z.Var(113), 1);
}

// Variable 15 holds 120, so reading v15 gives variable 120, which is 77, and the final add makes
// 77 + 77 = 154. Only set-indirect writes through a value: v130 holds 131, so 9 lands in variable
// 131.
TEST(ZindleScripts, ReferencesTo14To16ReadIndirectlyButResultNumbersNever) {
  RunningZindle z(game(R"(
  set v120, 77
  set v15, 120
  set v121, v15           ; reads variable 120 through variable 15
  set v16, 5              ; a result: variable 16 itself
  set v130, 131
  set-indirect v130, 9    ; the variable that v130 names
  add v121, v15)"));
  EXPECT_EQ(z.Var(121), 154);
  EXPECT_EQ(z.Var(15), 120);
  EXPECT_EQ(z.Var(16), 5);
  EXPECT_EQ(z.Var(131), 9);
  EXPECT_EQ(z.Var(130), 131);
}

struct CompareCase {
  const char* op;
  int a, b;
  bool holds;
};

// A signed compare would turn the first four cases round: 65535 would count as -1 and 32768 as
// -32768.
TEST(ZindleScripts, ConditionsCompareUnsigned16BitValues) {
  const CompareCase cases[] = {
      {"if-gt", 65535, 1, true}, {"if-lt", 65535, 1, false}, {"if-ge", 32768, 32767, true}, {"if-le", 1, 65535, true},
      {"if-eq", 7, 7, true},     {"if-ne", 7, 7, false},     {"if-lt", 0, 0, false},        {"if-ge", 0, 0, true},
  };
  std::string body;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    // The label is where a failed condition goes; one that holds falls through and sets v140 + i.
    // The case number keeps labels unique within the one script.
    body += "  set v100, " + std::to_string(cases[i].a) + "\n  " + cases[i].op + " v100, " + std::to_string(cases[i].b) +
            ", @skip" + n + "\n  set v" + std::to_string(140 + i) + ", 1\nskip" + n + ":\n";
  }
  body += "  set v101, 0\n  if-zero v101, @zero\n  set v150, 1\nzero:\n  if-not-zero v101, @nonzero\n  set v151, 1\nnonzero:";
  RunningZindle z(game(body));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(z.Var(140 + static_cast<int>(i)), cases[i].holds ? 1 : 0) << cases[i].op << " " << cases[i].a << " " << cases[i].b;
  }
  EXPECT_EQ(z.Var(150), 1);
  EXPECT_EQ(z.Var(151), 0);
}

// 65000 + 1000 is 66000, less 65536 gives 464. set-bytes and set-words fill consecutive variables,
// starting with the one named.
TEST(ZindleScripts, ArithmeticWrapsAt16Bits) {
  RunningZindle z(game(R"(
  set v100, 65535
  inc v100
  set v101, 0
  dec v101
  set v102, 10
  sub v102, 11
  set v103, 65000
  add v103, 1000
  set v104, 5
  set-bytes v105, 1 2 3
  set-words v108, 1000 2000
  random v110, 0)"));
  EXPECT_EQ(z.Var(100), 0);
  EXPECT_EQ(z.Var(101), 65535);
  EXPECT_EQ(z.Var(102), 65535);
  EXPECT_EQ(z.Var(103), 464);
  EXPECT_EQ(z.Var(105), 1);
  EXPECT_EQ(z.Var(106), 2);
  EXPECT_EQ(z.Var(107), 3);
  EXPECT_EQ(z.Var(108), 1000);
  EXPECT_EQ(z.Var(109), 2000);
  EXPECT_EQ(z.Var(110), 0);
}

TEST(ZindleScripts, RandomValuesStayInTheirRange) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "  random v" + std::to_string(100 + i) + ", " + std::to_string(i % 7) + "\n";
  RunningZindle z(game(body));
  bool someNonZero = false;
  for (int i = 0; i < 40; ++i) {
    EXPECT_LE(z.Var(100 + i), i % 7);
    someNonZero = someNonZero || z.Var(100 + i) != 0;
  }
  // The range check alone would also accept a generator stuck at 0.
  EXPECT_TRUE(someNonZero);
}

// One timing step a frame: a frame delay of 0 and four ticks a pass.
TEST(ZindleScripts, DelaysCountTimingStepsAndTheVariableDelayWaitsOneMore) {
  RunningZindle z(game(R"(
  start-script 2
  set v103, 3
  delay-var v103
  set v104, 1)",
                       R"(
script 2 file=1
  delay 5
  set v105, 1
  delay 1
  set v106, 1
  end-script
end
)"));
  for (int frame = 1; frame <= 6; ++frame) {
    ASSERT_TRUE(z.Pass(4));
    // delay-var with 3 lets its script go on in pass 4, while delay 5 ends in pass 5 and the delay
    // 1 after it in pass 6.
    EXPECT_EQ(z.Var(104), frame >= 4 ? 1 : 0) << frame;
    EXPECT_EQ(z.Var(105), frame >= 5 ? 1 : 0) << frame;
    EXPECT_EQ(z.Var(106), frame >= 6 ? 1 : 0) << frame;
  }
}

// Script 2 is in its delay of 3 when script 1 freezes the others. Nine passes would be ample for
// it, yet v105 stays 0. It still has that delay to serve after the thaw, hence the three further
// passes.
TEST(ZindleScripts, FrozenSlotsNeitherCountDownNorRun) {
  RunningZindle z(game(R"(
  start-script 2
  start-script 3
  interface 0x0900        ; the cut-scene state: the others freeze
  delay 10
  interface 0x0100
  yield)",
                       R"(
script 2 file=1
  delay 3
  set v105, 1
  end-script
end
script 3 file=1
again:
  inc v106
  yield
  jump @again
end
)"));
  EXPECT_EQ(zs().host.inCutscene, 1u);
  const uint16_t counted = z.Var(106);
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(z.Pass(4));
  EXPECT_EQ(z.Var(106), counted);
  EXPECT_EQ(z.Var(105), 0);
  ASSERT_TRUE(z.Pass(4));  // step 10: script 1 thaws the others
  EXPECT_EQ(zs().host.inCutscene, 0u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(z.Pass(4));
  EXPECT_EQ(z.Var(105), 1);
  EXPECT_GT(z.Var(106), counted);
}

// Builds scripts 20, 21 and so on, each but the last starting its successor before setting its own
// variable, so a variable is set only after the deeper calls have returned.
std::string chain(int levels) {
  std::string units;
  for (int i = 0; i < levels; ++i) {
    units += "script " + std::to_string(20 + i) + " file=1\n";
    if (i + 1 < levels) units += "  start-script " + std::to_string(21 + i) + "\n";
    units += "  set v" + std::to_string(100 + i) + ", 1\n  end-script\nend\n";
  }
  return units;
}

// Script 1 counts as a level. With nine more there are ten, and v108 comes from script 28 at the
// bottom; ten more make eleven.
TEST(ZindleScripts, TenNestedCallsRunAndAnEleventhIsFatalError13) {
  {
    RunningZindle z(game("  start-script 20", chain(9)));  // script 1 and nine more
    EXPECT_EQ(zs().host.lastError, 0);
    EXPECT_EQ(z.Var(108), 1);
  }
  RunningZindle z(game("  start-script 20", chain(10)));
  EXPECT_EQ(zs().host.lastError, zindle::kErrorCallDepth);
  EXPECT_FALSE(z.Pass(0));
}

// Both starts run script 3 up to its yield, so v107 reaches 2, yet a single stop ends it. The mask
// leaves the low seven bits of scriptUse, which must be back at 0.
TEST(ZindleScripts, StartingARunningScriptRestartsItInOneSlot) {
  RunningZindle z(game(R"(
  start-script 3
  start-script 3
  is-running v112, 3
  stop-script 3
  is-running v113, 3)",
                       R"(
script 3 file=1
  inc v107
  yield
  jump @again
again:
  end-script
end
)"));
  EXPECT_EQ(z.Var(107), 2);
  EXPECT_EQ(z.Var(112), 1);
  EXPECT_EQ(z.Var(113), 0);
  EXPECT_EQ(zs().tables.scriptUse[3] & 0x7F, 0);
}

// v108 tells the instances apart: the first sees 1 and starts script 2 again, the second sees 2
// and jumps to the yield.
TEST(ZindleScripts, AScriptThatStartsItselfBeginsAgainFromItsStart) {
  RunningZindle z(game("  start-script 2", R"(
script 2 file=1
  inc v108
  if-eq v108, 1, @second
  start-script 2
  set v109, 99            ; never: the first instance was stopped
second:
  yield
  inc v110
  end-script
end
)"));
  EXPECT_EQ(z.Var(108), 2);  // the new instance ran from its first instruction
  EXPECT_EQ(z.Var(109), 0);
  EXPECT_EQ(z.Var(110), 0);
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(110), 1);
  EXPECT_EQ(z.Var(109), 0);
}

TEST(ZindleScripts, ChainingStopsTheScriptAndStartsTheNext) {
  RunningZindle z(game(R"(
  chain-script 6
  set v114, 1)",
                       R"(
script 6 file=1
  set v115, 1
  end-script
end
)"));
  EXPECT_EQ(z.Var(114), 0);
  EXPECT_EQ(z.Var(115), 1);
  EXPECT_EQ(z.Var(116), 0);
}

// Three passes make 45 steps, short of the message's 72; seven make 105, so the wait is over by
// then.
TEST(ZindleScripts, TheWaitOpcodesTestAgainEveryFrame) {
  RunningZindle z(game(R"(
  print 255, "ab"
  wait-message
  set v111, 1)"));
  // The message stays 60 + 6 x 2 timing steps: at 15 a frame, five frames.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(z.Pass(400));
  EXPECT_EQ(z.Var(111), 0);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(z.Pass(400));
  EXPECT_EQ(z.Var(111), 1);
}

// 251 drops verb 6 only and resets the sentence line, which copies v38 into v26; that is the 9 in
// v117. A top of 255 marks an empty stack.
TEST(ZindleScripts, TheSentenceVerbs252And251EmptyTheStackAndDropTheLastEntry) {
  RunningZindle z(game(R"(
  set v38, 9
  sentence 5, 100, 0, 0
  sentence 6, 101, 0, 0
  sentence 251, 0, 0, 0
  set v117, v26)"));
  EXPECT_EQ(zs().sentenceTop, 0);
  EXPECT_EQ(zs().sentences[0].verb, 5);
  EXPECT_EQ(z.Var(117), 9);
  RunningZindle empty(game(R"(
  sentence 5, 100, 0, 0
  sentence 6, 101, 0, 0
  sentence 252, 0, 0, 0)"));
  EXPECT_EQ(zs().sentenceTop, 255);
}

TEST(ZindleOpcodeTable, TheUpperHalfRepeatsTheLowerExceptElevenOwnHandlers) {
  const uint8_t own[] = {0x80, 0x98, 0xA0, 0xA8, 0xAB, 0xAC, 0xAE, 0xC0, 0xC6, 0xCC, 0xD8};
  int differing = 0;
  for (int op = 0; op < 128; ++op) {
    const bool isOwn = std::find(std::begin(own), std::end(own), op | 0x80) != std::end(own);
    if (zindle::kOpcodeTable[op | 0x80] != zindle::kOpcodeTable[op]) ++differing;
    if (!isOwn) {
      EXPECT_EQ(zindle::kOpcodeTable[op | 0x80], zindle::kOpcodeTable[op]) << op;
    }
  }
  // Unlisted pairs were found equal above, so a count of 11 means that every listed opcode really
  // differs from its lower partner.
  EXPECT_EQ(differing, 11);
  for (const int op : {0x5C, 0x6E, 0xDC, 0xEE}) EXPECT_EQ(zindle::kOpcodeTable[op], &zindle::opNothing) << op;
  for (const int op : {0x6B, 0xAB, 0xEB}) EXPECT_EQ(zindle::kOpcodeTable[op], &zindle::opIllegal) << op;
  EXPECT_EQ(zindle::kOpcodeTable[0x00], &zindle::opEnd);
  EXPECT_EQ(zindle::kOpcodeTable[0xA0], &zindle::opEnd);
  EXPECT_EQ(zindle::kOpcodeTable[0x20], &zindle::opStopAllSounds);
}

}  // namespace
