/*
 * Runs small assembled scripts through the engine and checks what they leave behind. The first
 * test turns each table row into a script, runs them all in one engine job and compares the stack
 * after each. The second gives each rejected opcode a one-byte script and an engine of its own,
 * since a fatal error ends the job, and compares the message. Script numbers are counted from 1 in
 * table order in both tests, so building and running must go through the rows in the same order.
 */
#include "classic/engine/stack_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "runtime/random.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// One row per behaviour of an opcode family: the code (assembled as its own
// global script, which then ends) and the stack it must leave behind.
struct OpcodeCase {
  // Shown by the trace when the row fails.
  const char* name;
  const char* code;
  // Bottom of the stack first, so the last value is the top.
  std::vector<int> stack;
};

// The engine is not reset between rows, so variables, arrays and object states carry over. A new
// row should set what it reads and use a variable number of its own for an array.
const std::vector<OpcodeCase>& Cases() {
  // Values wrap to signed 16 bits: 300 * 300 = 90000 leaves 90000 - 65536 = 24464. A byte array
  // keeps 300 as 300 - 256 = 44. The last index of a dimension is included, so rows declared with
  // 9 are 10 wide and element 2,3 is number 2 * 10 + 3 = 23. In the "jump -3" row the first jnz
  // takes the 1 and returns to itself, the second takes the 0 and goes on.
  static const std::vector<OpcodeCase> cases = {
      {"push byte", "push 200", {200}},
      {"push word", "push -2", {-2}},
      {"push word above a byte", "push 40000", {40000 - 65536}},
      {"variable byte form", "push 9\nset v50\npush v50", {9}},
      {"local word form", "push 4\nset l3\npush l3\npush l16", {4, 0}},
      {"bit variable", "push 5\nset b9\npush b9\npush b8\npush 0\nset b9\npush b9", {1, 0, 0}},
      {"unassigned variable number reads -1", "pushw 0x1000\ndrop\npush v0", {0}},
      {"dup", "push 4\ndup", {4, 4}},
      {"not", "push 0\nnot\npush 5\nnot", {1, 0}},
      {"eq ne", "push 3\npush 3\neq\npush 3\npush 4\nne", {1, 1}},
      {"gt is second > top", "push 3\npush 5\ngt\npush 2\npush 1\ngt", {0, 1}},
      {"lt le ge", "push 3\npush 5\nlt\npush 3\npush 3\nle\npush 3\npush 5\nge", {1, 1, 0}},
      {"sub is second - top", "push 10\npush 3\nsub", {7}},
      {"add wraps at 16 bits", "push 30000\npush 30000\nadd", {-5536}},
      {"mul wraps at 16 bits", "push 300\npush 300\nmul", {24464}},
      {"div truncates", "push -7\npush 2\ndiv", {-3}},
      {"and or", "push 2\npush 0\nand\npush 0\npush 7\nor", {0, 1}},
      {"pop and drop", "push 1\npush 2\npop\npush 3\ndrop", {1}},
      {"inc dec", "push 5\nset v60\ninc v60\ninc v60\ndec v60\npush v60", {6}},
      {"byte array write read", "push 9\ndim 203 v61\npush 3\npush 77\nawrite v61\npush 3\naread v61", {77}},
      {"byte array keeps the low byte", "push 4\ndim 203 v64\npush 0\npush 300\nawrite v64\npush 0\naread v64", {44}},
      {"two-dimensional arrays are row-major",
       "push 3\npush 9\ndim2 199 v62\npush 2\npush 3\npush -5\nawrite2 v62\npush 2\npush 3\naread2 v62\npush 23\naread v62",
       {-5, -5}},
      {"array inc dec", "push 4\ndim 199 v63\npush 1\nainc v63\npush 1\nainc v63\npush 1\nadec v63\npush 1\naread v63", {1}},
      {"undefined array reads 0", "push 0\naread v65", {0}},
      {"array list assignment defines the array",
       "push 7\npush 8\npush 2\npush 1\narray 208 v66\npush 2\naread v66", {8}},
      {"string array", "push 0\narray 205 v67 \"Hi\"\npush 1\naread v67\npush 2\naread v67", {'i', 0}},
      {"jnz taken", "push 1\njnz yes\npush 5\nyes:\npush 6", {6}},
      {"jnz not taken", "push 0\njnz yes\npush 5\nyes:\npush 6", {5, 6}},
      {"jz taken", "push 0\njz yes\npush 5\nyes:\npush 6", {6}},
      {"jump -3 runs the jump again", "push 0\npush 1\njnz -3\npush 7", {7}},
      {"jmp", "jmp over\npush 5\nover:\npush 6", {6}},
      {"abs", "push -9\nabs", {9}},
      {"is any of", "push 4\npush 1\npush 4\npush 2\npush 3\nis_any_of\npush 9\npush 0\nis_any_of", {1, 0}},
      {"pick", "push 1\npush 10\npush 20\npush 2\npick", {20}},
      {"pick default", "push 2\npush 10\npush 20\npush 2\npush 99\npick_default", {99}},
      {"random 0..0 writes variable 118", "push 0\nrandom\npush v118", {0, 0}},
      {"random range of one value", "push 5\npush 5\nrandom_range", {5}},
      {"set and get state", "push 17\npush 3\nset_state\npush 17\nget_state", {3}},
      {"set class from the last value",
       "push 17\npush 0x85\npush 1\nset_class\npush 17\npush 5\npush 0x81\npush 2\nset_class\n"
       "push 17\npush 0x81\npush 5\npush 2\nif_class",
       {1}},
      {"owner", "push 17\npush 4\nset_owner\npush 17\nget_owner", {4}},
      {"script running", "push 119\nis_script_running", {0}},
      {"kernel query pixel", "push 113\npush 1\npush 2\npush 3\nkernel_query\npush 1\npush 1\nkernel_query", {0}},
      {"wait passes 0 goes on", "push 0\nwait_passes\npush 1", {1}},
      {"sound never running", "push 3\nis_sound_running", {0}},
      {"actor costume", "push 2\nactor 197\npush 9\nactor 76\npush 2\nactor_costume", {9}},
      {"put actor with room 0 keeps the room",
       "push 12\nset v8\npush 2\npush 10\npush 20\npush 5\nput_actor\npush 2\npush 30\npush 40\npush 0\nput_actor\n"
       "push 2\nactor_room\npush 2\nobject_x",
       {5, 30}},
      {"distance of two points", "push 0\npush 0\npush 3\npush 4\ndistance_points", {4}},
      {"nothing opcodes", "nop\nop 0xBD\nop 0xCD", {}},
  };
  return cases;
}

std::string AllScripts() {
  std::string text;
  int number = 1;
  for (const OpcodeCase& c : Cases()) {
    // The closing end_script finishes the script, so its stack can be read as soon as startScript
    // returns.
    text += "script " + std::to_string(number++) + " room=1\n" + c.code + "\nend_script\nend\n";
  }
  return text;
}

TEST(OpcodeTable, EveryFamilyLeavesItsStackAndResult) {
  resetWholeEngine();
  classic_builder::ScopedDataFolder folder;
  folder.Write(classic_asm::BuildScriptData(AllScripts()));
  // A fatal error inside the job comes back in the returned exit, so the checks after it still
  // run.
  const EngineExit exit = runEngineJob([] {
    openBuiltData(512);
    int number = 1;
    for (const OpcodeCase& c : Cases()) {
      SCOPED_TRACE(c.name);
      // Rows leave values on the stack on purpose; without this they would appear below the next
      // row's results.
      scriptState().stackIndex = 0;
      // The same seed for each row keeps the random opcodes independent of the rows before them.
      qon::Random::Seed(1);
      // The count must stay in step with AllScripts, which numbers the same rows from 1.
      startScript(number++, 0, 0, nullptr);
      // Copies the entries from the bottom up to the stack index, so a surplus value fails the
      // comparison as well as a missing one.
      std::vector<int> stack(scriptState().stack, scriptState().stack + scriptState().stackIndex);
      EXPECT_EQ(stack, c.stack);
    }
  });
  // A fatal error would end the job and skip the remaining rows, which the stack checks alone
  // would not show.
  EXPECT_FALSE(exit.fatal) << exit.message;
  resetWholeEngine();
}

TEST(OpcodeTable, IllegalOpcodesStopTheEngineWithTheirText) {
  struct Range {
    // Both ends are included.
    int first;
    int last;
    const char* format;
  };
  const Range ranges[] = {
      {0x1B, 0x3F, "Vrask Opcode %d illegal"},   {0x89, 0x89, "Vrask Opcode %d illegal"},
      {0xC2, 0xC3, "Vrask Opcode %d illegal"},   {0xD0, 0xFF, "Vrask Opcode %d illegal"},
      {0x04, 0x05, "Bad stack command found %d"}, {0x08, 0x09, "Bad stack command found %d"},
      {0x40, 0x41, "Bad stack command found %d"}, {0x44, 0x45, "Bad stack command found %d"},
      {0x48, 0x49, "Bad stack command found %d"}, {0x4C, 0x4D, "Bad stack command found %d"},
      {0x50, 0x51, "Bad stack command found %d"}, {0x54, 0x55, "Bad stack command found %d"},
  };
  std::vector<std::pair<int, std::vector<uint8_t>>> scripts;
  std::vector<std::string> expected;
  for (const Range& range : ranges) {
    for (int op = range.first; op <= range.last; ++op) {
      // The size is taken before the push, so numbering starts at 1 and script i + 1 belongs to
      // expected[i].
      scripts.push_back({static_cast<int>(scripts.size()) + 1, {static_cast<uint8_t>(op)}});
      char text[64];
      // The opcode appears in decimal: 0x1B gives "Vrask Opcode 27 illegal".
      std::snprintf(text, sizeof(text), range.format, op);
      expected.push_back(std::string("[TREMK] Error: ") + text);
    }
  }
  // The ranges add up to 88 illegal opcodes and 16 bad stack commands, 104 scripts in all.
  ASSERT_LT(scripts.size(), 120u);
  resetWholeEngine();
  classic_builder::ScopedDataFolder folder;
  // Written once for all runs; only the engine is reset between them.
  folder.Write(classic_asm::BuildRawScriptData(scripts));
  for (size_t i = 0; i < scripts.size(); ++i) {
    // The previous run ended in a fatal error, so each opcode starts from a fresh engine and opens
    // the data again.
    resetWholeEngine();
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      startScript(static_cast<int>(i) + 1, 0, 0, nullptr);
    });
    // The whole message is compared, prefix included, so a wrong opcode number fails as well as a
    // wrong text.
    EXPECT_EQ(exit.message, expected[i]);
  }
  resetWholeEngine();
}

}  // namespace
}  // namespace vrask
