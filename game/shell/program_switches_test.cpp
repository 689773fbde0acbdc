/*
 * Feeds a table of command lines to the reader and compares all three flags for each row, so a
 * switch that also touched another flag would fail.
 */
#include "game/shell/program_switches.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct SwitchCase {
  std::vector<const char*> arguments;  // after the program name
  uint8_t recording;
  uint8_t accessibility;
  uint8_t dsp;
};

// GoogleTest finds this by the argument's type and prints the row's arguments when a case fails,
// in place of raw bytes.
void PrintTo(const SwitchCase& c, std::ostream* out) {
  *out << "{";
  for (const char* argument : c.arguments) *out << " \"" << argument << "\"";
  *out << " }";
}

class ProgramSwitchesTable : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(ProgramSwitchesTable, SetsExactlyTheNamedFlags) {
  const SwitchCase& c = GetParam();
  // The reader starts at index 1, so a program name has to fill index 0 or the first argument
  // would be lost.
  std::vector<const char*> argv{"zembrolia"};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  // A fresh struct for each row, not the module flags, so no row sees what another has set. The
  // dsp flag starts at 1, which is why rows without its switch expect 1.
  ProgramSwitches switches;
  ReadProgramSwitches(static_cast<int>(argv.size()), argv.data(), &switches);
  EXPECT_EQ(switches.uiModeRecording, c.recording);
  EXPECT_EQ(switches.uiModeAccessibility, c.accessibility);
  EXPECT_EQ(switches.fmodDspEnabled, c.dsp);
}

// The rows are named Line0 to Line7 by position, so a row put in the middle renames those after
// it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ProgramSwitchesTable,
    ::testing::Values(SwitchCase{{}, 0, 0, 1},                                               // none
                      SwitchCase{{"--DisableFMODDSP", "--DisableFMODDSP"}, 0, 0, 0},        // repeated
                      SwitchCase{{"--UIModeRecording", "whatever"}, 1, 0, 1},               // with another token
                      SwitchCase{{"x", "--UIModeAccessibility"}, 0, 1, 1},                  // anywhere
                      SwitchCase{{"--uimoderecording", "--DISABLEFMODDSP"}, 0, 0, 1},       // other letter case
                      SwitchCase{{"--UIModeRecordingX", "-UIModeRecording"}, 0, 0, 1},      // not whole
                      SwitchCase{{"a --UIModeRecording  --DisableFMODDSP"}, 1, 0, 0},       // blanks split one argument
                      SwitchCase{{"--UIModeRecording", "--UIModeAccessibility", "--DisableFMODDSP"}, 1, 1, 0}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return "Line" + std::to_string(info.index); });

}  // namespace
