#pragma once
// What a monkey run is asked to do (monkey_run.h), read from its command line.

#include <cstdint>
#include <string>

#include "app/monkey/input_stream.h"
#include "app/monkey/screen_watch.h"

namespace monkey {

struct MonkeyOptions {
  uint64_t seed = 1;
  double seconds = 600.0;  // of play on the program's clock
  InputMix mix;                       // InputMix::Rooms() by default with a saved game
  int32_t width = 640, height = 360;  // the window, and where the stream points
  uint32_t frameMs = 33;              // one frame on the program's clock ...
  uint32_t frameMsHigh = 33;          // ... or, above frameMs, each frame's time drawn from frameMs..frameMsHigh
  std::string save;                   // a saved game to start from (savegame.NNN), empty: the title
  ScreenWatch::Limits limits;
  double hangSeconds = 60.0;  // real seconds one frame may take
  bool keepGoing = false;     // go on after a finding
  std::string shot;           // a PNG of the frame each finding names
  bool trace = false;         // print every change of screen
  bool draw = false;          // draw every frame, not only a finding's
  bool firstRun = false;      // no settings file: full screen at the display's size
};

// false with a message in *error; *help is set for --help.
bool ParseMonkeyArguments(int argc, const char* const* argv, MonkeyOptions* options, bool* help, std::string* error);
const char* MonkeyUsage();

}  // namespace monkey
