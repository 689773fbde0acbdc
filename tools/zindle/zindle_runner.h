#pragma once
// The Zindle runner: starts the interpreter on a data folder and feeds it as
// the game shell does (4 x max(4, variable 25) ticks of 240 Hz before every
// pass), presses keys and clicks at given frames, serves the save slots
// through the file shim, and prints each pass: the chosen variables, the
// message line when it changes, the sounds started (message type 14), the
// interpreter's debug lines and how it ended. Screens go to PNG files.

#include <ostream>
#include <string>
#include <vector>

namespace zindle_runner {

struct Injection {
  enum Kind { kKey, kClick, kScreenshot };
  Kind kind = kKey;
  int frame = 0;
  int a = 0;   // key code, click x
  int b = 0;   // click y
  std::string path;
};

struct RunnerOptions {
  std::string dataFolder;
  int frames = 60;
  std::vector<int> variables;
  std::vector<Injection> injections;
  std::string savesFolder;   // empty: slots live in memory for the run only
};

// "<data folder> [--frames N] [--vars a,b,..] [--key F:CODE] [--click F:X,Y]
// [--screenshot F:FILE.png] [--saves FOLDER]"; false with a message.
bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error);
// Runs and writes the report; 0, or 1 after a fatal interpreter error.
int RunZindle(const RunnerOptions& options, std::ostream& out);

}  // namespace zindle_runner
