// zembrolia [--UIModeRecording] [--UIModeAccessibility] [--DisableFMODDSP]
// Plays the game in the data folder that is the working folder.
#include "game/program_entry.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, ProgramSetup()); }
