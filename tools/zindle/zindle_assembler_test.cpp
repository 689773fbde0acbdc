/*
 * Checks the assembler by comparing short texts with their exact bytes, and its opcodes with the
 * interpreter's own handler table. Valid code goes through the assemble helper, while refused
 * input calls the assembler directly so that the error can be inspected. The table test covers
 * every known operation, so an entry added to the assembler is checked against the interpreter
 * without a new case here.
 */
#include "tools/zindle/zindle_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zindle/opcode_handlers.h"
#include "zindle/scripts.h"

namespace {

// EXPECT_TRUE does not stop the test, so after a failure this returns empty code and the caller's
// comparison normally fails as well.
std::vector<uint8_t> assemble(const std::string& text) {
  std::vector<uint8_t> code;
  std::string error;
  EXPECT_TRUE(zindle_asm::AssembleCode(text, &code, &error)) << text << ": " << error;
  return code;
}

struct EncodingCase {
  const char* text;
  std::vector<uint8_t> bytes;
};

// The cases mix variables and numbers at different positions to pin down each opcode bit. In
// "sentence v1, 100, v2, 0" value operands 0 and 2 are variables, so 0x19 | 0x80 | 0x20 gives
// 0xB9, and only the number 100 takes two bytes.
TEST(ZindleAssembler, OperandsPickTheOpcodesVariableForm) {
  const EncodingCase cases[] = {
      {"set v10, 5", {0x1A, 10, 5, 0}},
      {"set v10, v11", {0x9A, 10, 11}},
      {"set v10, 0x1234", {0x1A, 10, 0x34, 0x12}},
      {"put-actor 1, v2, 3", {0x41, 1, 2, 3}},
      {"put-actor v1, v2, v3", {0xE1, 1, 2, 3}},
      {"walk 1, 2, v3", {0x3E, 1, 2, 3}},
      {"set-bit 1603, v5, 1", {0x9B, 0x43, 0x06, 5, 1}},
      {"get-bit v9, 16, 2", {0x31, 9, 16, 0, 2}},
      {"sentence v1, 100, v2, 0", {0xB9, 1, 100, 0, 2, 0}},
      {"draw-object 120, 255, v7", {0x25, 120, 0, 255, 7}},
      {"interface v5", {0xE0, 5}},
      {"light-circle 4, 2", {0x70, 4, 2, 1}},
      {"display-flags v3", {0xF0, 3, 0, 0}},
      {"camera-limits 20, 45", {0x33, 20, 45, 1}},
      {"actor-remap 1, 4, 3", {0x13, 1, 4, 2, 3}},
      {"actor-name 2, \"Bob\"", {0x13, 2, 0, 3, 'B', 'o', 'b', 0}},
      {"print 255, \"hi {v7}\"", {0x14, 255, 'h', 'i', ' ', 4, 7, 0}},
      {"print-ego \"{name v9}{chars v20}\\x01\"", {0xD8, 6, 9, 7, 20, 1, 0}},
      {"room-alias 3, 5 6", {0xCC, 3, 0x85, 0x86, 0}},
      {"set-bytes v100, 1 2 3", {0x26, 100, 3, 1, 2, 3}},
      {"set-words v100, 1000", {0xA6, 100, 1, 0xE8, 0x03}},
      {"delay 60", {0x2E, 0xC4, 0xFF, 0xFF}},
      {"delay 1", {0x2E, 0xFF, 0xFF, 0xFF}},
      {"delay-var v8", {0x2B, 8}},
      {"end-script", {0x00}},
      {"yield", {0x80}},
      {"restart", {0x98}},
      {"verb-define 7, 2, 18, v3, 113, \"Go\"", {0xFA, 7, 2, 18, 3, 113, 'G', 'o', 0}},
  };
  for (const EncodingCase& c : cases) EXPECT_EQ(assemble(c.text), c.bytes) << c.text;
}

// Covers a backward jump, a forward one and one behind a fixed byte. In the second case the offset
// field is at 4 and the label at 8, so the offset is 8 - 6 = 2, the length of the skipped inc.
TEST(ZindleAssembler, LabelsBecomeOffsetsFromAfterTheJump) {
  EXPECT_EQ(assemble("top:\n  inc v1\n  jump @top"), (std::vector<uint8_t>{0x46, 1, 0x18, 0xFB, 0xFF}));
  EXPECT_EQ(assemble("  if-eq v3, 7, @out\n  inc v1\nout:\n  end-script"),
            (std::vector<uint8_t>{0x48, 3, 7, 0, 2, 0, 0x46, 1, 0x00}));
  EXPECT_EQ(assemble("  override @done\n  inc v1\ndone: end-script"), (std::vector<uint8_t>{0x58, 0x18, 2, 0, 0x46, 1, 0x00}));
}

TEST(ZindleAssembler, RefusesWhatNoOpcodeCanSay) {
  const char* cases[] = {
      "set-byte v1, v2",        // 0xAC is another operation
      "if-zero 5, @x\nx:",      // always a variable
      "inc 4",                  // a result is a variable
      "delay 0",                // at least one step
      "delay 16777216",
      "jump @nowhere",
      "frobnicate v1",
      "set v10",
      "set v300, 1",
      "set-byte v1, 256",
      "print 1, \"a\\x00b\"",  // a text holds no 0
      "print 1, \"{v}\"",
      "verb-show v1, 1",        // plain bytes
      "room-alias 3, 200",
      "draw-object 1, 2",
  };
  for (const char* text : cases) {
    std::vector<uint8_t> code;
    std::string error;
    EXPECT_FALSE(zindle_asm::AssembleCode(text, &code, &error)) << text;
    EXPECT_NE(error.find("line 1"), std::string::npos) << text << ": " << error;
  }
}

TEST(ZindleAssembler, EveryEncodingIsLegalAndRunsTheImmediateFormsHandler) {
  for (const std::string& mnemonic : zindle_asm::Mnemonics()) {
    uint8_t base = 0;
    ASSERT_TRUE(zindle_asm::EncodeOpcode(mnemonic, 0, &base)) << mnemonic;
    // Eight masks cover every combination of up to three value operands.
    for (unsigned variables = 0; variables < 8; ++variables) {
      uint8_t opcode = 0;
      // A form the operation lacks is no error here; only opcodes the assembler would really emit
      // are compared.
      if (!zindle_asm::EncodeOpcode(mnemonic, variables, &opcode)) continue;
      EXPECT_NE(zindle::kOpcodeTable[opcode], &zindle::opIllegal) << mnemonic;
      EXPECT_EQ(zindle::kOpcodeTable[opcode], zindle::kOpcodeTable[base]) << mnemonic << " " << variables;
    }
  }
}

TEST(ZindleAssembler, UnitsNameScriptsRoomCodeAndVerbCode) {
  std::vector<zindle_asm::AssembledUnit> units;
  std::string error;
  ASSERT_TRUE(zindle_asm::AssembleUnits(R"(; a comment
script 7 file=3
  end-script
end
entry 2
  inc v1
end
verb 2 100 5,255
  yield
end
)",
                                        &units, &error))
      << error;
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].kind, zindle_asm::AssembledUnit::kScript);
  EXPECT_EQ(units[0].number, 7);
  EXPECT_EQ(units[0].file, 3);
  EXPECT_EQ(units[1].kind, zindle_asm::AssembledUnit::kEntry);
  EXPECT_EQ(units[1].code, (std::vector<uint8_t>{0x46, 1}));
  EXPECT_EQ(units[2].kind, zindle_asm::AssembledUnit::kVerb);
  EXPECT_EQ(units[2].object, 100);
  EXPECT_EQ(units[2].verbs, (std::vector<int>{5, 255}));
  for (const char* bad : {"script 7\n  yield\nend\n", "verb 2 100\nend\n", "entry 1\n  yield\n", "room 1\nend\n"}) {
    // AssembleUnits appends, so units left from the previous text are removed first. The texts
    // lack, in turn, the file, the verbs, the closing "end" and a known keyword.
    units.clear();
    EXPECT_FALSE(zindle_asm::AssembleUnits(bad, &units, &error)) << bad;
  }
}

}  // namespace
