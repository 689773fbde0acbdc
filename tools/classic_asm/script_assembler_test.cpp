/*
 * Feeds small sources to the assembler and compares the exact bytes or the exact message that
 * comes back. Two tests cover single bodies of code, accepted and refused; two cover whole unit
 * files, which go through AssembleUnits and then AddUnitsToSource into a source that
 * ParseClassicSource has made. The rooms have to be declared in that source first, because units
 * are stored into existing rooms. Cases sit in tables of text and expected result, so a new
 * instruction or message needs only a new row.
 */
#include "tools/classic_asm/script_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/classic/classic_source.h"

namespace classic_asm {
namespace {

using Bytes = std::vector<uint8_t>;

// Expected bytes are written out by hand rather than computed, so a changed encoding cannot pass
// unnoticed.
TEST(ScriptAssembler, EncodesEachOperandForm) {
  struct Case {
    const char* text;
    Bytes code;
  };
  // Words are stored low byte first: 256 becomes 00 01 and v300 (0x012C) becomes 2C 01. Values and
  // variables up to 255 take the short opcode with one byte, larger ones the next opcode with a
  // word. In a word, l adds 0x4000 and b adds 0x8000, so l16 is 0x4010 and b9 is 0x8009. Jump
  // offsets count from the end of the instruction: "top: jmp top" is three bytes long and goes
  // back 3 (FD FF), while the four-byte wait goes back 4 (FC FF).
  const Case cases[] = {
      {"push 7", {0x00, 7}},
      {"push 256", {0x01, 0x00, 0x01}},
      {"push -1", {0x01, 0xFF, 0xFF}},
      {"pushw 7", {0x01, 7, 0}},
      {"push v255", {0x02, 0xFF}},
      {"push v256", {0x03, 0x00, 0x01}},
      {"push l16", {0x03, 0x10, 0x40}},
      {"push b9", {0x03, 0x09, 0x80}},
      {"set v3", {0x42, 3}},
      {"set l0", {0x43, 0x00, 0x40}},
      {"inc v1\ndec v1\nainc v2\nadec v2", {0x4E, 1, 0x56, 1, 0x52, 2, 0x5A, 2}},
      {"aread v300\nawrite2 v4", {0x07, 0x2C, 0x01, 0x4A, 4}},
      {"top: jmp top", {0x73, 0xFD, 0xFF}},
      {"jz end\nadd\nend:", {0x5D, 0x01, 0x00, 0x14}},
      {"jnz -3", {0x5C, 0xFD, 0xFF}},
      {"talk \"A\\\"b\\\\\\n\\xFF\\x0a\\x01\\x02\"", {0xBA, 'A', '"', 'b', '\\', '\n', 0xFF, 0x0A, 1, 2, 0}},
      {"print_text 75 \"Hi\"  ; comment", {0xB5, 75, 'H', 'i', 0}},
      // Zero bytes as escape parameters (a voice group's words 1 and 0, variable 0), not as text.
      {"talk \"\\xFF\\x0A\\x01\\x00\\xFF\\x04\\x00\\x00!\\xFF\\x03\"",
       {0xBA, 0xFF, 0x0A, 0x01, 0x00, 0xFF, 0x04, 0x00, 0x00, '!', 0xFF, 0x03, 0}},
      {"actor 88 \"Bob\"", {0x9D, 88, 'B', 'o', 'b', 0}},
      {"verb 125 \"Go\"", {0x9E, 125, 'G', 'o', 0}},
      {"w: wait 168 w", {0xA9, 168, 0xFC, 0xFF}},
      {"array 205 v7 \"x\"", {0xA4, 205, 7, 0, 'x', 0}},
      {"dim 203 v100\ndim2 199 l1", {0xBC, 203, 100, 0, 0xC0, 199, 0x01, 0x40}},
      {"cursor 144\nsystem 160", {0x6B, 144, 0xAE, 160}},
      {"op 0x14\nop 0xCD\nnop", {0x14, 0xCD, 0x58}},
      {"begin_override\njmp after\nend_override\nafter:", {0x95, 0x73, 0x01, 0x00, 0x96}},
  };
  for (const Case& c : cases) {
    // All rows share the same checks below, so the trace is what tells which source text failed.
    SCOPED_TRACE(c.text);
    Bytes code;
    std::string error;
    // A failed assembly ends the whole test here, with the assembler's message; a mere difference
    // in bytes lets the remaining rows run.
    ASSERT_TRUE(AssembleCode(c.text, &code, &error)) << error;
    EXPECT_EQ(code, c.code);
  }
}

// Messages are compared whole, so rewording one in the assembler means changing its row here.
TEST(ScriptAssembler, RefusesIllegalInstructionsAndOperandsWithTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"push 1\nfrobnicate", "line 2: unknown instruction 'frobnicate'"},
      {"op 0x1B", "line 1: opcode 27 is illegal or takes inline operands"},
      {"op 0x86", "line 1: opcode 134 is illegal or takes inline operands"},
      {"op 0x02", "line 1: opcode 2 is illegal or takes inline operands"},
      {"push 70000", "line 1: value 70000 out of range (-32768..65535)"},
      {"push l17", "line 1: variable l17 out of range (0..16)"},
      {"set v4096", "line 1: variable v4096 out of range (0..4095)"},
      {"set 5", "line 1: '5' is not a variable (v<n>, l<n> or b<n>)"},
      {"add 1", "line 1: 'add' takes 0 operand(s), not 1"},
      {"jmp nowhere", "line 1: label 'nowhere' is not defined"},
      {"a:\na:", "line 2: label 'a' defined twice"},
      {"jmp 40000", "line 1: jump offset 40000 out of range (-32768..32767)"},
      {"actor 90", "line 1: sub-command 90 is not one of 'actor'"},
      {"cursor 300", "line 1: sub-command 300 out of range (0..255)"},
      {"talk Hello", "line 1: a quoted text is needed, not 'Hello'"},
      {"talk \"open", "line 1: text without its closing quote"},
      {"talk \"\\x0\"", "line 1: \\x needs two hex digits"},
      {"talk \"a\\x00\"", "line 1: a text may not hold a zero byte"},
      {"talk \"\\xFF\\x03\\x00\"", "line 1: a text may not hold a zero byte"},  // code 3 has no parameter
      // An escape cut by the text's end would take the text's zero as a parameter.
      {"talk \"\\xFF\\x0A\\x01\"", "line 1: text escape 10 needs 4 bytes"},
      {"talk \"\\xFF\"", "line 1: text escape without its code byte"},
      {"talk \"\\xFE\\x00\"", "line 1: a text may not hold a zero byte"},  // only 0xFF escapes are skipped whole
      {"print_talk 75", "line 1: 'print_talk 75' takes 1 operand(s), not 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Bytes code;
    std::string error;
    EXPECT_FALSE(AssembleCode(c.text, &code, &error));
    EXPECT_EQ(error, c.message);
  }
}

// Follows one unit of each kind to the place where it is stored.
TEST(ScriptAssembler, UnitsGoIntoTheirRoomsAndScripts) {
  const char text[] = R"(
script 3 room=2
  end_script
end
local 201 room=1
  break
end
entry room=1
  push 1
end
exit room=2
  break
end
)";
  std::vector<AssembledUnit> units;
  std::string error;
  ASSERT_TRUE(AssembleUnits(text, &units, &error)) << error;
  // Room 1 becomes rooms[0] and room 2 becomes rooms[1], in the order of their declaration.
  classic_builder::ClassicSource source;
  ASSERT_TRUE(classic_builder::ParseClassicSource("room 1 name=a disk=1\nroom 2 name=b disk=1\n", "", &source, &error)) << error;
  ASSERT_TRUE(AddUnitsToSource(units, &source, &error)) << error;
  // Only the global script becomes a resource; the other three units become chunks of their rooms.
  ASSERT_EQ(source.resources.size(), 1u);
  EXPECT_EQ(source.resources[0].type, 2);
  EXPECT_EQ(source.resources[0].number, 3);
  EXPECT_EQ(source.resources[0].room, 2);
  // The contents are the bare code, the single byte of end_script, with no script number in front.
  EXPECT_EQ(source.resources[0].contents, Bytes{0x65});
  ASSERT_EQ(source.rooms[0].chunks.size(), 2u);
  EXPECT_EQ(source.rooms[0].chunks[0].first, qon::MakeTag('L', 'S', 'C', 'R'));
  // A local script carries its number as the first byte, before the code. The extra parentheses
  // keep the macro from splitting the braces at the comma.
  EXPECT_EQ(source.rooms[0].chunks[0].second, (Bytes{201, 0x6C}));
  EXPECT_EQ(source.rooms[0].chunks[1].first, qon::MakeTag('E', 'N', 'C', 'D'));
  // Entry code has no number byte: these two bytes are just "push 1".
  EXPECT_EQ(source.rooms[0].chunks[1].second, (Bytes{0x00, 1}));
  ASSERT_EQ(source.rooms[1].chunks.size(), 1u);
  EXPECT_EQ(source.rooms[1].chunks[0].first, qon::MakeTag('E', 'X', 'C', 'D'));
}

TEST(ScriptAssembler, RefusesBadUnits) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"script 200 room=1\nend\n", "line 1: global script number out of range (1..199)"},
      {"local 199 room=1\nend\n", "line 1: local script number out of range (200..255)"},
      {"script 1\nend\n", "line 1: script needs room=<0..255>"},
      {"script 1 room=1\n  push 1\n", "line 1: script without its end"},
      {"function 1\n", "line 1: expected script, local, entry or exit, not 'function'"},
      {"\nscript 1 room=1\n  push 1\n  bogus\nend\n", "line 4: unknown instruction 'bogus'"},
      {"script 1 room=9\nend\n", "line 1: room 9 is not declared"},
      {"entry room=1\nend\nentry room=1\nend\n", "line 3: defined twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<AssembledUnit> units;
    std::string error;
    classic_builder::ClassicSource source;
    ASSERT_TRUE(classic_builder::ParseClassicSource("room 1 name=a disk=1\n", "", &source, &error)) << error;
    // The second step runs only when the first succeeds, so the message is from the step that
    // failed. The undeclared room 9 can only be found in the second, since AssembleUnits is not
    // given the source.
    const bool ok = AssembleUnits(c.text, &units, &error) && AddUnitsToSource(units, &source, &error);
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, c.message);
  }
}

}  // namespace
}  // namespace classic_asm
