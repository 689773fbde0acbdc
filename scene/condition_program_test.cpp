#include "scene/condition_program.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "scene/condition_sources.h"

namespace {

// Live reads scripted by the test: object 42 is in the inventory table,
// progress bit 7 is set, and the array in variable 5 holds column * 10.
class FakeSources : public ConditionSources {
 public:
  bool IsInInventoryTable(uint32_t object) const override { return object == 42; }
  int32_t ArrayElement(uint32_t variable, int32_t column) const override {
    return variable == 5 ? column * 10 : 0;
  }
  bool IsProgressBitSet(uint32_t bit) const override { return bit == 7; }
};

class ConditionProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    snapshot = std::make_unique<vrask::ClassicFrameSnapshot>();
    snapshot->variables[3] = 4;
    snapshot->variables[20] = static_cast<int16_t>(0xFFFF);  // -1
    snapshot->variables[21] = 9;
    snapshot->bitVariables[1] = 0x04;  // bit variable 10
    snapshot->ownerState[12] = 0x30;   // object 12 in state 3
    snapshot->classBits[12] = 1u << 4; // object 12 has class 5
    snapshot->runningScripts.PushBack(77);
    snapshot->inventory[2] = {1, 300, 0xFFFF, 1u << 1};  // the current actor holds 300, class 2
    SetConditionSources(&sources);
  }
  void TearDown() override { SetConditionSources(nullptr); }

  std::unique_ptr<vrask::ClassicFrameSnapshot> snapshot;
  FakeSources sources;
};

struct Case {
  std::vector<uint32_t> words;
  bool result;
  uint32_t cursor;  // where the evaluation leaves it
};

TEST_F(ConditionProgramTest, EvaluatesEveryOperatorAsTheTableSays) {
  const Case cases[] = {
      {{12}, true, 1},
      {{15, 0}, false, 2},
      {{2, 12}, false, 2},
      // No short cut: the cursor always ends after the second operand.
      {{0, 15, 0, 15, 1}, false, 5},
      {{1, 15, 1, 15, 0}, true, 5},
      {{9, 15, 3, 15, 5}, true, 5},
      {{10, 15, 3, 15, 5}, false, 5},
      {{11, 13, 3, 15, 4}, true, 5},
      {{11, 13, 3, 15, 5}, false, 5},
      // A variable alone as a condition: true when non-zero.
      {{13, 3}, true, 2},
      {{13, 4}, false, 2},
      // 16-bit variables are sign-extended: 0xFFFF is -1.
      {{9, 13, 20, 15, 0}, true, 5},
      {{11, 13, 20, 15, 0xFFFFFFFF}, true, 5},
      // Objects above 799 have no classes and no state.
      {{6, 900, 0x85}, false, 3},
      {{6, 900, 0x05}, false, 3},
      {{7, 900}, false, 2},
      {{7, 12}, true, 2},
      {{7, 13}, false, 2},
      {{6, 12, 0x85}, true, 3},
      {{6, 12, 0x05}, false, 3},
      {{6, 12, 0x06}, true, 3},
      // An unknown value word gives -1 and stays under the cursor: 1 < -1.
      {{9, 15, 1, 99, 15, 0}, false, 3},
      {{40}, false, 0},
      {{3, 42}, true, 2},
      {{3, 43}, false, 2},
      {{4, 300, 0x82}, true, 3},
      {{4, 300, 0x83}, false, 3},
      {{4, 300, 0x03}, true, 3},
      {{4, 301, 0x03}, false, 3},
      {{5, 7}, true, 2},
      {{5, 8}, false, 2},
      {{8, 77}, true, 2},
      {{8, 78}, false, 2},
      {{14, 10}, true, 2},
      {{14, 11}, false, 2},
      // The array element of column V (evaluated after v): column 2 of the array in variable 5.
      {{11, 16, 5, 15, 2, 15, 20}, true, 7},
      {{16, 5, 13, 21}, true, 4},   // column 9 -> 90
      {{16, 5, 15, 0}, false, 4},   // column 0 -> 0
      // Out-of-range words read 0 / false rather than anything outside the copies.
      {{13, 801}, false, 2},
      {{13, 0x80000000}, false, 2},
      {{14, 0xFFFFFFFF}, false, 2},
      {{8, 0xFFFFFFFF}, false, 2},
  };
  for (const Case& c : cases) {
    uint32_t cursor = 0;
    const std::string label = ::testing::PrintToString(c.words);
    EXPECT_EQ(EvalCondition(c.words.data(), static_cast<uint32_t>(c.words.size()), &cursor, *snapshot), c.result)
        << label;
    EXPECT_EQ(cursor, c.cursor) << label;
    EXPECT_EQ(EvalConditionWords(c.words.data(), static_cast<uint32_t>(c.words.size()), *snapshot), c.result) << label;
  }
}

TEST_F(ConditionProgramTest, ValuesReadTheirOwnTable) {
  const std::vector<uint32_t> words = {13, 20, 15, 0xFFFFFFF6, 16, 5, 15, 3, 99};
  uint32_t cursor = 0;
  const uint32_t count = static_cast<uint32_t>(words.size());
  EXPECT_EQ(EvalConditionValue(words.data(), count, &cursor, *snapshot), -1);
  EXPECT_EQ(cursor, 2u);
  EXPECT_EQ(EvalConditionValue(words.data(), count, &cursor, *snapshot), -10);
  EXPECT_EQ(cursor, 4u);
  EXPECT_EQ(EvalConditionValue(words.data(), count, &cursor, *snapshot), 30);
  EXPECT_EQ(cursor, 8u);
  EXPECT_EQ(EvalConditionValue(words.data(), count, &cursor, *snapshot), -1);  // unknown: stays
  EXPECT_EQ(cursor, 8u);
}

TEST_F(ConditionProgramTest, WithoutSourcesTheLiveReadsAnswerNo) {
  SetConditionSources(nullptr);
  for (const std::vector<uint32_t>& words : {std::vector<uint32_t>{3, 42}, {5, 7}, {16, 5, 15, 2}}) {
    EXPECT_FALSE(EvalConditionWords(words.data(), static_cast<uint32_t>(words.size()), *snapshot));
  }
}

TEST_F(ConditionProgramTest, NeverReadsPastTheCount) {
  // Each program is cut short; the words after the count would make it true.
  struct Cut {
    std::vector<uint32_t> words;
    uint32_t count;
  };
  const Cut cuts[] = {
      {{0, 12, 12}, 2},      // the second operand is missing
      {{15, 1}, 1},          // the inline operand is missing
      {{4, 300, 0x82}, 2},
      {{9, 15, 1, 15, 5}, 3},
      {{2, 2, 15, 1}, 3},
      {{12}, 0},
  };
  for (const Cut& cut : cuts) {
    // A copy of exactly `count` words, so ASan sees any read beyond.
    std::vector<uint32_t> exact(cut.words.begin(), cut.words.begin() + cut.count);
    uint32_t cursor = 0;
    EXPECT_FALSE(EvalCondition(exact.data(), cut.count, &cursor, *snapshot)) << ::testing::PrintToString(cut.words);
    EXPECT_LE(cursor, cut.count);
    std::string error;
    EXPECT_EQ(CheckConditionProgram(exact.data(), cut.count, &error), cut.count == 0);
  }
}

TEST(ConditionCheckTest, AcceptsWholeProgramsAndRefusesShortOrDeepOnes) {
  struct Check {
    std::vector<uint32_t> words;
    bool ok;
    const char* message;  // part of the error when refused
  };
  std::vector<uint32_t> deep64(63, 2);  // 63 nots and a true: depth 64
  deep64.push_back(12);
  std::vector<uint32_t> deep65(64, 2);
  deep65.push_back(12);
  std::vector<uint32_t> deepValues = {9};  // 9 then 64 nested array reads
  for (int i = 0; i < 64; ++i) deepValues.insert(deepValues.end(), {16, 1});
  deepValues.insert(deepValues.end(), {15, 0, 15, 0});
  const Check checks[] = {
      {{}, true, ""},
      {{12}, true, ""},
      {{0, 12, 1, 15, 0, 7, 3}, true, ""},
      {{9, 15, 1, 99, 15, 0}, true, ""},  // unknown words are data, not faults
      {{40, 1, 2}, true, ""},
      {{11, 16, 5, 15, 2, 15, 20}, true, ""},
      {{0, 12}, false, "needs more than its 2 words"},
      {{6, 12}, false, "operator 6 at word 0 needs operands"},
      {{11, 13, 3, 15}, false, "operator 15 at word 3"},
      {{16, 5}, false, "needs more"},
      {deep64, true, ""},
      {deep65, false, "nests deeper than 64"},
      {deepValues, false, "nests deeper than 64"},
  };
  for (const Check& check : checks) {
    std::string error;
    EXPECT_EQ(CheckConditionProgram(check.words.data(), static_cast<uint32_t>(check.words.size()), &error), check.ok)
        << ::testing::PrintToString(check.words);
    EXPECT_NE(error.find(check.message), std::string::npos) << error;
  }
}

TEST(ConditionCheckTest, TheEvaluatorStopsAtTheDepthTheCheckerRefuses) {
  auto snapshot = std::make_unique<vrask::ClassicFrameSnapshot>();
  // 64 nots over true would be true; the true sits at depth 65 and reads false.
  std::vector<uint32_t> deep(64, 2);
  deep.push_back(12);
  EXPECT_FALSE(EvalConditionWords(deep.data(), static_cast<uint32_t>(deep.size()), *snapshot));
  deep.erase(deep.begin(), deep.begin() + 2);
  EXPECT_TRUE(EvalConditionWords(deep.data(), static_cast<uint32_t>(deep.size()), *snapshot));
}

}  // namespace
