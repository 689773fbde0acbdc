/*
 * Pins the condition language from three sides: the exact words each form assembles to, the
 * refusals with their messages, and the dump of a word outside the language. Valid cases also go
 * through the dump and back, so the two directions are tested against each other.
 */
#include "tools/remaster/condition_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The expected words are literal numbers, so renumbering an operator fails here even if both
// directions still agree.
TEST(ConditionAssemblerTest, WritesTheWordsOfEveryForm) {
  struct Case {
    const char* text;
    std::vector<uint32_t> words;
  };
  const Case cases[] = {
      {"", {}},
      {"true", {12}},
      {"0", {15, 0}},
      {"not true", {2, 12}},
      {"and 0 1", {0, 15, 0, 15, 1}},
      {"or (const 1) (const 0)", {1, 15, 1, 15, 0}},
      {"less 3 5", {9, 15, 3, 15, 5}},
      {"greater (var 3) -1", {10, 13, 3, 15, 0xFFFFFFFF}},
      {"equal var 3 0x10", {11, 13, 3, 15, 16}},
      {"var 3", {13, 3}},
      {"inventory-table 42", {3, 42}},
      {"holds 300 (has 2)", {4, 300, 0x82}},
      {"holds 300 lacks 3", {4, 300, 3}},
      {"class 12 0x85", {6, 12, 0x85}},
      {"progress 7", {5, 7}},
      {"state 12", {7, 12}},
      {"script 77", {8, 77}},
      {"bit 10", {14, 10}},
      {"array 5 (var 21)", {16, 5, 13, 21}},
      {"equal (array 5 2) 20", {11, 16, 5, 15, 2, 15, 20}},
      {"and (state 12) (not (script 5))", {0, 7, 12, 2, 8, 5}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> words;
    std::string error;
    ASSERT_TRUE(AssembleCondition(c.text, &words, &error)) << c.text << ": " << error;
    EXPECT_EQ(words, c.words) << c.text;
    // Round trip through the dump form.
    const std::string dumped = DisassembleCondition(words.data(), static_cast<uint32_t>(words.size()));
    std::vector<uint32_t> again;
    // The dump may differ from the input text, for example by added parentheses; only the words
    // have to match.
    ASSERT_TRUE(AssembleCondition(dumped, &again, &error)) << dumped << ": " << error;
    EXPECT_EQ(again, c.words) << dumped;
  }
}

TEST(ConditionAssemblerTest, RefusesTextThatIsNotOneExpression) {
  struct Case {
    std::string text;
    const char* message;
  };
  std::string deep;
  // 64 times "not" and the final "true" make 65 levels, one more than the limit.
  for (int i = 0; i < 64; ++i) deep += "not ";
  deep += "true";
  const Case cases[] = {
      {"and true", "end of text"},
      {"true true", "text after the end"},
      {"(true", "expected ')'"},
      {"state", "expected a number"},
      {"state x", "expected a number"},
      {"maybe 3", "not a condition"},
      {"less (state 1) 2", "not a value"},
      {"const 0x100000000", "not a 32-bit number"},
      {"holds 3 has 40", "1 to 32"},
      {deep, "nests deeper than 64"},
  };
  for (const Case& c : cases) {
    // The 99 stands for words the caller already had; a refused text must leave them alone.
    std::vector<uint32_t> words = {99};
    std::string error;
    EXPECT_FALSE(AssembleCondition(c.text, &words, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    EXPECT_EQ(words, std::vector<uint32_t>{99}) << "nothing appended on failure";
  }
}

TEST(ConditionAssemblerTest, DumpNamesUnknownWords) {
  // "less" takes the constant 1 and then meets 99. The constant 0 behind it is not listed.
  const std::vector<uint32_t> words = {9, 15, 1, 99, 15, 0};
  EXPECT_EQ(DisassembleCondition(words.data(), 6), "(less 1 word 99)");
}

}  // namespace
