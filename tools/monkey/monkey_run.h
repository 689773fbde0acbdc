#pragma once
// The monkey run: the whole program (as zembrolia runs it, in the data folder
// that is the working folder) in a window, fed a seeded stream of random
// input (input_stream.h) through SDL's own queue, frame by frame on a clock
// of its own, while ScreenWatch (screen_watch.h) checks that every screen
// answers. It reports a crash, a hang (a frame that does not end), a fatal
// box, a screen that does not answer a key that must change it and a
// transition that never ends, each with the seed, the stream step and the
// screen, so that the same run can be played again to that moment. When the
// player quits the program, it starts again and the stream goes on.

#include <cstdint>
#include <string>

#include "tools/monkey/input_stream.h"
#include "tools/monkey/screen_watch.h"

namespace monkey {

struct MonkeyOptions {
  uint64_t seed = 1;
  double seconds = 600.0;  // of play on the program's clock
  InputMix mix;
  int32_t width = 640, height = 360;  // the window
  uint32_t frameMs = 33;              // one frame on the program's clock
  ScreenWatch::Limits limits;
  double hangSeconds = 60.0;  // real seconds one frame may take
  bool keepGoing = false;     // go on after a finding
  std::string shot;           // a PNG of the frame each finding names
  bool trace = false;         // print every change of screen
  bool draw = false;          // draw every frame, not only a finding's
  bool firstRun = false;      // no settings file: full screen at the display's size
};

// Exit statuses of RunMonkey.
inline constexpr int kNothingFound = 0;
inline constexpr int kFound = 1;
inline constexpr int kCouldNotRun = 2;

// false with a message in *error; *help is set for --help.
bool ParseMonkeyArguments(int argc, const char* const* argv, MonkeyOptions* options, bool* help, std::string* error);
const char* MonkeyUsage();
int RunMonkey(const MonkeyOptions& options);

}  // namespace monkey
