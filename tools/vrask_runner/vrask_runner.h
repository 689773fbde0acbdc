#pragma once
// The headless runner: starts the engine job on a data folder, feeds the
// 240 Hz timer (4 ticks per frame) and the run gate as the game shell does,
// injects keys and clicks at given frames, and writes every published
// message and the chosen variables of each pass as text.

#include <ostream>
#include <string>
#include <vector>

namespace vrask_runner {

struct Injection {
  enum Kind { kKey, kClick, kGate, kCommand };
  Kind kind = kKey;
  int frame = 0;
  int a = 0;   // key code, click x, gate value, command code
  int b = 0;   // click y, command value
  int c = 1;   // click buttons
};

struct RunnerOptions {
  std::string dataFolder;
  int frames = 60;
  int ticksPerFrame = 4;
  int heapKb = 0;
  std::vector<int> variables;
  std::vector<Injection> injections;
  std::string savesFolder;   // empty: save slots live in memory for the run only
  bool help = false;         // --help or -h: print the usage and run nothing
};

// The usage text, for --help and bad arguments.
const char* RunnerUsage();

// Parses "<data folder> [--frames N] [--ticks N] [--heap KB] [--vars a,b,..]
// [--key F:CODE] [--click F:X,Y[,BUTTONS]] [--gate F:G] [--command F:CODE,VALUE]
// [--saves FOLDER] | --help | -h"; false with a message.
//
// --command posts a host command (0 save, 1 load, ... 12) at frame F and
// prints its result when its callback runs. --saves keeps the save slots as
// files "savegame.NNN" in FOLDER (made when missing): each read as the program reads a save (a
// regular file only, never waited on) when the engine first opens its slot,
// and each written (in one step) once a save command's callback reports the
// save done.
bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error);
// Checks the data files as the program does, runs and writes the report;
// returns the process exit code: 0, or 1 when the data files fail the check,
// the engine stops on them, or a save or load command fails (the run ends
// there) or was never run by the run's end; the report's last line then names
// the file and why.
int RunVrask(const RunnerOptions& options, std::ostream& out);

}  // namespace vrask_runner
