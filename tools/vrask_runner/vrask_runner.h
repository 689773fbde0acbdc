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
  enum Kind { kKey, kClick, kGate };
  Kind kind = kKey;
  int frame = 0;
  int a = 0;   // key code, click x, gate value
  int b = 0;   // click y
  int c = 1;   // click buttons
};

struct RunnerOptions {
  std::string dataFolder;
  int frames = 60;
  int ticksPerFrame = 4;
  int heapKb = 0;
  std::vector<int> variables;
  std::vector<Injection> injections;
};

// Parses "<data folder> [--frames N] [--ticks N] [--heap KB] [--vars a,b,..]
// [--key F:CODE] [--click F:X,Y[,BUTTONS]] [--gate F:G]"; false with a message.
bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error);
// Runs and writes the report; returns the process exit code (0, or 1 after a fatal engine error).
int RunVrask(const RunnerOptions& options, std::ostream& out);

}  // namespace vrask_runner
