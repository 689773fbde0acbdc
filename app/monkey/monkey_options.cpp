#include "app/monkey/monkey_options.h"

#include <cstdio>
#include <cstdlib>

namespace monkey {
namespace {

// --- Arguments ---

bool ParseNumber(const char* text, double low, double high, double* out) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != 0 || !(value >= low && value <= high)) return false;
  *out = value;
  return true;
}

bool ParseSize(const char* text, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 180 || w > 7680 || h > 4320) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace

const char* MonkeyUsage() {
  return "usage: zem_monkey [--seed N] [--seconds S] [--mix clicks=W,moves=W,keys=W,shift=W,altreturn=W]\n"
         "                  [--window WxH] [--frame-ms MS] [--answer-ms MS] [--transition-ms MS]\n"
         "                  [--hang-seconds S] [--keep-going] [--shot FILE.png] [--trace] [--draw]\n"
         "                  [--first-run]\n"
         "Plays the program in the data folder that is the working folder (under X: DISPLAY, Xvfb will do)\n"
         "with a seeded stream of random input pushed into its own event queue, frame by frame on a clock\n"
         "of its own, through every screen it reaches, and reports what goes wrong, with the seed, the\n"
         "stream step and the screen:\n"
         "  - a crash, or a hang (one frame takes longer than --hang-seconds of real time);\n"
         "  - a fatal box, or a start that shows no screen;\n"
         "  - a key left unanswered: Return, Escape or BackSpace on a menu that takes input changed\n"
         "    nothing (the screen on top, whether it takes input, its picture) within --answer-ms\n"
         "    (except where the key may do nothing: back on the title menu or a message box, Return\n"
         "    on the settings, the slot menus and the credits);\n"
         "  - a screen that stopped answering: Up, Down, Left, Right and Return all went in on a\n"
         "    menu and nothing changed;\n"
         "  - a transition that never ends: a menu without input, or a load, for --transition-ms.\n"
         "The stream: steps 30-500 ms apart, each a burst of 2-5 clicks (left, right and middle 6:2:1),\n"
         "a pointer move, one of the keys Left Right Up Down Return Escape F1 space p g l t u i a s x\n"
         "BackSpace Tab (with Shift while it is held), Shift going down or up, or Alt+Return. It starts\n"
         "when the program shows its first screen; when the program is quit it starts again and the\n"
         "stream goes on. The same seed, mix, window and frame time play the same run again.\n"
         "  --seed N            the stream's seed (default 1)\n"
         "  --seconds S         how long to play, on the program's clock (default 600)\n"
         "  --mix ...           the weights of the step kinds (default clicks=20,moves=25,keys=50,\n"
         "                      shift=4,altreturn=1; a kind left out keeps its weight)\n"
         "  --window WxH        the window's size (default 640x360), and where the stream points\n"
         "  --first-run         start as a player's first run: no settings file, so full screen at\n"
         "                      the display's size (give it as --window to point all over it)\n"
         "  --frame-ms MS       one frame on the program's clock (default 33)\n"
         "  --answer-ms MS      how long a screen has to answer (default 1000)\n"
         "  --transition-ms MS  how long a menu may take no input, or a load go on (default 15000)\n"
         "  --hang-seconds S    how long one frame may take in real time (default 60)\n"
         "  --keep-going        go on after a finding (default: stop at the first)\n"
         "  --shot FILE.png     the picture of a finding's screen (the frame after it, drawn)\n"
         "  --trace             print every change of screen\n"
         "  --draw              draw every frame; without it frames are not drawn and a picture is\n"
         "                      told from the next by the work its frame gives GL\n"
         "Exit status: 0 nothing found, 1 something found, 2 the run could not be made.\n";
}

bool ParseMonkeyArguments(int argc, const char* const* argv, MonkeyOptions* options, bool* help, std::string* error) {
  *help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      *help = true;
      return true;
    }
    if (flag == "--keep-going") {
      options->keepGoing = true;
      continue;
    }
    if (flag == "--trace") {
      options->trace = true;
      continue;
    }
    if (flag == "--draw") {
      options->draw = true;
      continue;
    }
    if (flag == "--first-run") {
      options->firstRun = true;
      continue;
    }
    static const char* const kValued[] = {"--seed",          "--seconds",       "--mix",  "--window", "--frame-ms",
                                          "--answer-ms",     "--transition-ms", "--hang-seconds", "--shot"};
    bool known = false;
    for (const char* name : kValued) known = known || flag == name;
    if (!known) {
      *error = "unknown flag " + flag;
      return false;
    }
    if (i + 1 >= argc) {
      *error = flag + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    double number = 0.0;
    bool ok = true;
    if (flag == "--seed") {
      char* end = nullptr;
      options->seed = std::strtoull(value, &end, 0);
      ok = end != value && *end == 0;
    } else if (flag == "--seconds") {
      ok = ParseNumber(value, 0.1, 1e7, &options->seconds);
    } else if (flag == "--mix") {
      if (!ParseInputMix(value, &options->mix, error)) return false;
    } else if (flag == "--window") {
      ok = ParseSize(value, &options->width, &options->height);
    } else if (flag == "--frame-ms") {
      ok = ParseNumber(value, 1, 100, &number);
      options->frameMs = static_cast<uint32_t>(number);
    } else if (flag == "--answer-ms") {
      ok = ParseNumber(value, 100, 600000, &number);
      options->limits.answerMs = static_cast<uint32_t>(number);
    } else if (flag == "--transition-ms") {
      ok = ParseNumber(value, 100, 3600000, &number);
      options->limits.transitionMs = static_cast<uint32_t>(number);
    } else if (flag == "--hang-seconds") {
      ok = ParseNumber(value, 1, 3600, &options->hangSeconds);
    } else {  // --shot
      options->shot = value;
    }
    if (!ok) {
      *error = "bad value for " + flag + ": " + value;
      return false;
    }
  }
  return true;
}

}  // namespace monkey
