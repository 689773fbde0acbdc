// zembrolia [--UIModeRecording] [--UIModeAccessibility] [--DisableFMODDSP]
// Plays the game in the data folder that is the working folder. What the
// program hands the Game is made by ProgramWiring, which the window tests
// share.
#include "app/program_wiring.h"

int main(int argc, char** argv) {
  ProgramWiring wiring;
  return RunProgram(argc, argv, wiring.MakeSetup());
}
