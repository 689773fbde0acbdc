#pragma once
// The Zindle runner: starts the interpreter on a data folder and feeds it as
// the game shell does (4 x max(4, variable 25) ticks of 240 Hz before every
// pass), presses keys and clicks and asks for saves and loads at given frames,
// serves the save slots through the file shim, and prints each pass: the
// chosen variables, the message line when it changes, the sounds started
// (message type 14), the interpreter's debug lines and how it ended. Screens
// go to PNG files, the tone output to a WAV file.

#include <ostream>
#include <string>
#include <vector>

namespace zindle_runner {

struct Injection {
  enum Kind { kKey, kClick, kScreenshot, kSave, kLoad };
  Kind kind = kKey;
  int frame = 0;
  int a = 0;   // key code, click x, save or load slot
  int b = 0;   // click y
  std::string path;
};

struct RunnerOptions {
  std::string dataFolder;
  int frames = 60;
  std::vector<int> variables;
  std::vector<Injection> injections;
  std::string savesFolder;   // empty: slots live in memory for the run only
  std::string wavPath;       // the tone output, pulled as the stream pulls it; empty: none
  bool help = false;         // --help or -h: print the usage and run nothing
};

// The usage text, for --help and bad arguments.
const char* RunnerUsage();

// "<data folder> [--frames N] [--vars a,b,..] [--key F:CODE] [--click F:X,Y]
// [--screenshot F:FILE.png] [--save F:SLOT] [--load F:SLOT] [--saves FOLDER]
// [--wav FILE] | --help | -h";
// a save or load is asked for before frame F, as the shell's menu asks for
// one; the interpreter holds one such request at a time, so they are handed
// to it one after the other, each once the one before is over. --saves keeps
// the slots as files "savegame.1NN" in FOLDER (made when missing): each read
// as the program reads a save (a regular file only, never waited on) when the
// game first opens its slot, and each written in one step once a save (or
// the game's autosave) is made. False with a message.
bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error);
// Runs and writes the report; returns the process exit code: 0, or 1 when the
// interpreter stops on an error, waits to read a damaged record again, or a
// save or load fails (the run ends there) or was never made by the run's end;
// the report's last line then names the file and why.
int RunZindle(const RunnerOptions& options, std::ostream& out);

}  // namespace zindle_runner
