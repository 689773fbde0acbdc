/*
 * Checks the text expander and the escape code walkers on small hand-built byte strings. The
 * expander's cases run as an engine job with the built data open, because the codes refer to
 * variables, arrays, names and verbs, and nested texts need the message stack. The job returns an
 * exit record telling whether it ended in a fatal error and with what message. Results leave the
 * job through variables captured by reference and are compared once it has ended. The walkers at
 * the end need nothing but their bytes, so their test has no fixture.
 */
#include "classic/engine/text_expansion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/text_test_support.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"

namespace vrask {
namespace {

using Bytes = std::string;

class TextExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    SetClassicHostServices({&shell_, nullptr, nullptr});
    folder_.Write(text_test::BuildTextData(""));
  }
  void TearDown() override {
    // The services hold a pointer to shell_, a member of this fixture, so it is taken back before
    // the fixture is destroyed.
    SetClassicHostServices({});
    resetWholeEngine();
  }
  // Runs body with the data open, the message stack allocated and the
  // strings, names and verbs the cases refer to.
  EngineExit Run(const std::function<void()>& body, bool withStack = true) {
    return runEngineJob([&] {
      openBuiltData(256);
      // Without this resource an expansion must fail, which one test provokes by passing false.
      if (withStack) allocGlob(kResTemp, 6, 500);
      writeVariable(8, 12);
      // Escape parameters in the cases are variable numbers: 0x51 is 81 and leads to actor 3, 0x52
      // is 82, the array itself, and 0x53 is 83 and leads to verb 20. Variable 80 and array 84 are
      // left to the single tests. The lengths 4 and 5 include the closing zero.
      std::memcpy(allocGlob(kResActorName, 3, 4), "Bob", 4);
      String(82, "abc");
      const int slot = newVerbSlot(20);
      setVerbLabel(slot, reinterpret_cast<const uint8_t*>("Walk"), 5);
      writeVariable(83, 20);
      writeVariable(81, 3);
      body();
    });
  }
  // Variable v names a byte array holding text and its zero.
  static void String(int variable, const Bytes& text) {
    // The upper bound is inclusive: "abc" gets elements 0 to 3, and the loop below writes the zero
    // into element 3.
    defineVariableArray(variable, 4, 0, static_cast<int>(text.size()));
    for (size_t i = 0; i <= text.size(); ++i) writeArray(variable, 0, static_cast<int>(i), i < text.size() ? text[i] : 0);
  }
  // terminate: the text ends with its zero (else it ends where its bytes do).
  static Bytes Expand(const Bytes& text, bool firstLanguage = false, uint32_t size = 256, bool terminate = true) {
    // The filler is not zero, so a zero found at out[length] must have been written by the
    // expansion.
    std::vector<uint8_t> out(size, 0xEE);
    Bytes source = text;
    // The length passed on includes this zero. Without it the text ends only by its length, which
    // is what the cut escapes need.
    if (terminate) source.push_back('\0');
    const uint32_t length = expandText(reinterpret_cast<const uint8_t*>(source.data()),
                                       static_cast<uint32_t>(source.size()), out.data(), size, firstLanguage);
    EXPECT_EQ(out[length], 0) << "not terminated";
    return Bytes(reinterpret_cast<const char*>(out.data()), length);
  }

  HeadlessClassicShell shell_;
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(TextExpansionTest, CodesExpandToTheirValues) {
  struct Case {
    const char* name;
    int value;       // variable 80
    Bytes text;
    Bytes expected;
    bool terminated = true;
  };
  // Each text gives its length because a literal with zero bytes would otherwise end at the first
  // one. Literals are split where a following letter such as B would be read as another hex digit.
  // 0x50 is variable 80, so the first row puts -205 between A and B.
  const Case cases[] = {
      {"negative", -205, Bytes("A\xFF\x04\x50\x00" "B", 6), "A-205B"},
      {"zero", 0, Bytes("\xFF\x04\x50\x00", 4), "0"},
      {"five digits", 10000, Bytes("\xFF\x04\x50\x00", 4), "10000"},
      {"smallest", -32768, Bytes("\xFF\x04\x50\x00", 4), "-32768"},
      {"at sign dropped", 0, "x@y@", "xy"},
      {"actor name", 0, Bytes("<\xFF\x06\x51\x00>", 6), "<Bob>"},
      {"string array", 0, Bytes("<\xFF\x07\x52\x00>", 6), "<abc>"},
      {"verb label", 0, Bytes("<\xFF\x05\x53\x00>", 6), "<Walk>"},
      {"name of nothing", 0, Bytes("<\xFF\x06\x50\x00>", 6), "<>"},
      {"printer codes keep their parameter", 0, Bytes("a\xFF\x0C\x07\x00" "b\xFF\x0A\x01\x02", 10),
       Bytes("a\xFF\x0C\x07\x00" "b\xFF\x0A\x01\x02", 10)},
      {"two-byte codes copied", 0, Bytes("a\xFF\x03" "b\xFF\x01" "c", 7), Bytes("a\xFF\x03" "b\xFF\x01" "c", 7)},
      {"zero inside a parameter", 7, Bytes("\xFF\x04\x50\x00" "!", 5), "7!"},
      {"escape cut by the end", 0, Bytes("ab\xFF", 3), "ab", false},
      {"parameter cut by the end", 0, Bytes("ab\xFF\x04\x50", 5), "ab", false},
  };
  for (const Case& c : cases) {
    Bytes got;
    const EngineExit exit = Run([&] {
      writeVariable(80, c.value);
      got = Expand(c.text, false, 256, c.terminated);
    });
    // Checked before the result, since a fatal exit would leave got empty and hide the real cause
    // behind a mismatch.
    ASSERT_FALSE(exit.fatal) << c.name << ": " << exit.message;
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST_F(TextExpansionTest, NestedStringsExpandTheirOwnCodes) {
  Bytes got;
  const EngineExit exit = Run([&] {
    String(84, Bytes("n=\xFF\x04\x50\x00", 6));
    // The string holds only the variable's number, so a value written after the string was built
    // still shows up: the inner text becomes "n=42" between the outer brackets.
    writeVariable(80, 42);
    got = Expand(Bytes("[\xFF\x07\x54\x00]", 6));
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  EXPECT_EQ(got, "[n=42]");
}

TEST_F(TextExpansionTest, StackFaultsAreFatalAndChecked) {
  // A string that names itself runs into the stack's end, never past it.
  EngineExit exit = Run([&] {
    // 0x54 is 84, the very array being defined, so every expansion of the string asks for another
    // one.
    String(84, Bytes("ab\xFF\x07\x54\x00", 6));
    Expand(Bytes("\xFF\x07\x54\x00", 4));
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Message stack overflow"), std::string::npos) << exit.message;

  // The first run allocated a message stack; the reset keeps it from serving the second run, which
  // must find none.
  resetWholeEngine();
  exit = Run([&] { Expand("hi"); }, false);
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Message stack not allocated"), std::string::npos) << exit.message;
}

TEST_F(TextExpansionTest, StopsAtTheOutputsSizeAndLeavesNoHalfEscape) {
  Bytes whole, shortOne, escapeCut;
  const EngineExit exit = Run([&] {
    // Size 8 leaves room for seven characters and the zero.
    whole = Expand("abcdefghij", false, 8);
    // The limit also holds across a nested text: three bytes come from the string and only the d
    // after it still fits.
    shortOne = Expand(Bytes("\xFF\x07\x52\x00" "defgh", 9), false, 5);
    // After "ab" two of the four usable bytes are left, too few for the four-byte colour escape.
    // The c would fit, but nothing follows an escape that was left out.
    escapeCut = Expand(Bytes("ab\xFF\x0C\x07\x00" "c", 7), false, 5);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  EXPECT_EQ(whole, "abcdefg");
  EXPECT_EQ(shortOne, "abcd");
  EXPECT_EQ(escapeCut, "ab");
}

TEST_F(TextExpansionTest, LocalisesByExactBytesAndAnswersInTheFirstLanguageWhenAsked) {
  // Index 1 selects the French text that the test data gives for "Hello". The other two texts have
  // no entry and must come back unchanged, even "Hello!", which differs by one byte.
  shell_.localization.languageIndex = 1;
  Bytes hit, first, miss, nearMiss;
  const EngineExit exit = Run([&] {
    hit = Expand("Hello");
    first = Expand("Hello", true);
    miss = Expand("Bye");
    nearMiss = Expand("Hello!");
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  EXPECT_EQ(hit, "Bonjour");
  EXPECT_EQ(first, "Hello");
  EXPECT_EQ(miss, "Bye");
  EXPECT_EQ(nearMiss, "Hello!");
}

TEST(TextWalkers, LengthsAndWaitCodesAndVoiceGroups) {
  struct LengthCase {
    Bytes text;
    uint32_t expected;
  };
  // In the third row the escape fills bytes 1 to 4 with its zero parameter, b is byte 5, and the
  // zero at 6 ends the text.
  const LengthCase lengths[] = {
      {Bytes("abc\0", 4), 3},
      {Bytes("a\xFF\x03\0x", 5), 3},                 // a two-byte code right before the zero
      {Bytes("a\xFF\x04\0\0b\0", 7), 6},             // a zero inside a parameter
      {Bytes("abc", 3), 3},                          // unterminated: all of it
      {Bytes("ab\xFF", 3), 3},
  };
  for (const LengthCase& c : lengths) {
    EXPECT_EQ(engineTextLength(reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<uint32_t>(c.text.size())),
              c.expected)
        << c.text;
  }
  // Both escape bytes count, so the waits after a, b and d make three. The n of 4 stops just
  // behind the first b.
  const Bytes parts("a\xFF\x03" "b\xFE\x03" "c\xFF\x04\x03\x00" "d\xFF\x03", 14);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(parts.data());
  EXPECT_EQ(countWaitCodes(p, 1), 0);
  EXPECT_EQ(countWaitCodes(p, 4), 1);
  EXPECT_EQ(countWaitCodes(p, 14), 3);  // the code-4 parameter 3 is no wait code

  const Bytes voice("\xFF\x0A\x01\x00\xFF\x0A\x02\x00\xFF\x0A\x03\x00\xFF\x0A\x04\x00" "Hi", 18);
  uint32_t first = 0, second = 0;
  ASSERT_TRUE(readVoiceGroup(reinterpret_cast<const uint8_t*>(voice.data()), 18, &first, &second));
  // The first escape of a pair gives the low 16 bits and the second the high ones: 1 and 2 become
  // 0x00020001.
  EXPECT_EQ(first, 0x00020001u);
  EXPECT_EQ(second, 0x00040003u);
  EXPECT_EQ(leadingVoiceReference(reinterpret_cast<const uint8_t*>(voice.data()), 18), 0x00020001u);
  // A group takes 16 bytes, four escapes of four, so 15 cut the last one. Starting 4 bytes later
  // leaves three whole escapes followed by plain text.
  EXPECT_EQ(leadingVoiceReference(reinterpret_cast<const uint8_t*>(voice.data()), 15), 0u);  // cut group
  EXPECT_EQ(leadingVoiceReference(reinterpret_cast<const uint8_t*>(voice.data()) + 4, 14), 0u);  // three only
}

}  // namespace
}  // namespace vrask
