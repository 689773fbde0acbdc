#pragma once
// The program's command-line switches and the module flags they set. The
// entry point reads them once, before the Game exists; the overlay and the
// audio start-up read the flags.
//
// Every token of the command line is compared whole and case-sensitively; a
// switch may stand anywhere and any number of times; other tokens are ignored.

#include <cstdint>

struct ProgramSwitches {
  uint8_t uiModeRecording = 0;      // "--UIModeRecording"
  uint8_t uiModeAccessibility = 0;  // "--UIModeAccessibility"
  uint8_t fmodDspEnabled = 1;       // "--DisableFMODDSP" clears it: no pitch-shift units
};

ProgramSwitches& GetProgramSwitches();  // the module flags

// Reads argv[1..argc-1]; each argument is split on blanks first, as one
// command line would be.
void ReadProgramSwitches(int argc, const char* const* argv, ProgramSwitches* switches);
