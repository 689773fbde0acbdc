/*
 * Turns the command line of the monkey run into a MonkeyOptions and holds the usage text.
 * ParseMonkeyArguments walks the arguments once from left to right, passes numbers and sizes to
 * small parsers that check their ranges, and stops at the first bad argument. The mix is the
 * exception: its text is set aside in the loop and read afterwards, because the weights it starts
 * from depend on whether a saved game was named. A failure comes back as false with a message,
 * which main prints with the usage before it returns kCouldNotRun.
 */
#include "app/monkey/monkey_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace monkey {
namespace {

// --- Arguments ---

bool ParseNumber(const char* text, double low, double high, double* out) {
  // strtod leaves end at the first character it could not use, so an empty text shows as end ==
  // text and a tail as in "10x" as a character other than the final zero. Forms such as "1e3" pass
  // as 1000.
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // The range is tested as a negated "inside" so that NaN, which compares false with everything,
  // is refused too; "value < low || value > high" would let it through. On false *out keeps its
  // old value.
  if (end == text || *end != 0 || !(value >= low && value <= high)) return false;
  *out = value;
  return true;
}

// "33" or "20-40", each 1-100 ms.
bool ParseFrameMs(const char* text, uint32_t* low, uint32_t* high) {
  int a = 0, b = 0;
  char tail = 0;
  // The count tells the forms apart: 1 for "33", 2 for "20-40", and 3 for "20-40x", where the
  // extra %c catches a character after the range.
  const int read = std::sscanf(text, "%d-%d%c", &a, &b, &tail);
  // A single number becomes a range with equal ends, so "33" gives 33 for both low and high.
  if (read == 1) b = a;
  // With b < a refused, low never exceeds high: "40-20" fails, "20-20" passes.
  if ((read != 1 && read != 2) || a < 1 || a > 100 || b < a || b > 100) return false;
  // "20-" also reads as one number, since the second %d finds nothing; the dash left in the text
  // gives the unfinished range away.
  if (read == 1 && std::strchr(text, '-') != nullptr) return false;
  *low = static_cast<uint32_t>(a);
  *high = static_cast<uint32_t>(b);
  return true;
}

// Reads "WxH" in pixels, from 320x180 up to 7680x4320, both included; the outputs are written only
// on success.
bool ParseSize(const char* text, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  char tail = 0;
  // Exactly two conversions must succeed: "640" gives 1, and "640x360p" gives 3 because %c takes
  // the "p".
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w < 320 || h < 180 || w > 7680 || h > 4320) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace

// One string literal, so the caller has nothing to free. The defaults and ranges it names are
// typed by hand: a changed default in InputMix, for instance, has to be changed here as well.
const char* MonkeyUsage() {
  return "usage: zem_monkey [--seed N] [--seconds S] [--save FILE] [--mix KIND=W,...]\n"
         "                  [--window WxH] [--frame-ms MS|MIN-MAX] [--answer-ms MS] [--transition-ms MS]\n"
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
         "  - a transition that never ends: a menu without input, or a load, for --transition-ms;\n"
         "  - a look at odds with the overlay: the game's look settled on the classic picture while\n"
         "    the overlay draws the remastered one's (or the other way round), for --answer-ms.\n"
         "The stream: steps 30-500 ms apart, each a burst of 2-5 clicks (left, right and middle 6:2:1),\n"
         "a pointer move, one of the keys Left Right Up Down Return Escape F1 space p g l t u i a s x\n"
         "BackSpace Tab (with Shift while it is held), Shift going down or up, or Alt+Return; and, aimed\n"
         "at the room on show (the things the classic game lists, where the overlay shows them): a\n"
         "left click on a thing, a verb key (p g l t u) then a click on a thing, a right click on a\n"
         "thing then a click on a verb the wheel offers, or F1. An aimed step with no room on show\n"
         "heads back to it: a click on a button of the menu on top, Escape while the earlier game\n"
         "plays, else a pointer move. The stream starts when the program shows its first screen (with\n"
         "--save, when the saved game plays); when the program is quit it starts again and the\n"
         "stream goes on. The same seed, mix, window, frame times and saved game play the same run\n"
         "again, close to exactly once the classic game runs.\n"
         "At the end it prints the frames spent on each screen, and in the game by room and look.\n"
         "  --seed N            the stream's seed (default 1)\n"
         "  --seconds S         how long to play, on the program's clock (default 600)\n"
         "  --save FILE         start from this saved game (a savegame.NNN the program wrote): it is\n"
         "                      copied into the run's per-user folder under its name (a file of\n"
         "                      another name as savegame.001) and loaded from the title at every\n"
         "                      start; the mix's default is then the rooms' mix\n"
         "  --mix ...           the weights of the step kinds clicks, moves, keys, shift, altreturn,\n"
         "                      things, verbs, wheel, look (default clicks=20,moves=25,keys=50,shift=4,\n"
         "                      altreturn=1 and the aimed kinds 0; with --save clicks=3,moves=6,keys=8,\n"
         "                      shift=2,altreturn=1,things=12,verbs=45,wheel=13,look=10; a kind left\n"
         "                      out keeps its weight)\n"
         "  --window WxH        the window's size (default 640x360), and where the stream points\n"
         "  --first-run         start as a player's first run: no settings file, so full screen at\n"
         "                      the display's size (give it as --window to point all over it)\n"
         "  --frame-ms MS       one frame on the program's clock (default 33); MIN-MAX: each frame's\n"
         "                      time drawn from the seed between the two, as a real machine's vary\n"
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

// Fills *options in place, so on false some fields may already be overwritten and the caller
// should drop the whole struct. Options without a flag on the line keep the caller's values,
// except the mix, which --save replaces.
bool ParseMonkeyArguments(int argc, const char* const* argv, MonkeyOptions* options, bool* help, std::string* error) {
  *help = false;
  std::string mixText;  // read once the saved game's default is known
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      *help = true;
      // Help ends the parsing at once: later arguments go unread, while a bad argument before it
      // has already failed.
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
    // The flags that take the next argument as their value. Each needs its own branch in the chain
    // below, because the final else takes whatever is left as --shot: a name added only here would
    // overwrite the picture's path.
    static const char* const kValued[] = {"--seed",          "--seconds",       "--mix",  "--window", "--frame-ms",
                                          "--answer-ms",     "--transition-ms", "--hang-seconds", "--shot", "--save"};
    bool known = false;
    for (const char* name : kValued) known = known || flag == name;
    if (!known) {
      *error = "unknown flag " + flag;
      return false;
    }
    // Tested after the name, so a misspelt flag at the end of the line is reported as unknown and
    // not as lacking a value.
    if (i + 1 >= argc) {
      *error = flag + " needs a value";
      return false;
    }
    const char* value = argv[++i];
    double number = 0.0;
    bool ok = true;
    if (flag == "--seed") {
      char* end = nullptr;
      // Base 0 lets the prefix choose the base: "0x10" is 16, "010" is octal and gives 8, "10" is
      // 10.
      options->seed = std::strtoull(value, &end, 0);
      ok = end != value && *end == 0;
    } else if (flag == "--seconds") {
      ok = ParseNumber(value, 0.1, 1e7, &options->seconds);
    } else if (flag == "--mix") {
      // A second --mix replaces the text of the first; the two are not merged.
      mixText = value;
    } else if (flag == "--window") {
      ok = ParseSize(value, &options->width, &options->height);
    } else if (flag == "--frame-ms") {
      ok = ParseFrameMs(value, &options->frameMs, &options->frameMsHigh);
    } else if (flag == "--answer-ms") {
      ok = ParseNumber(value, 100, 600000, &number);
      // When ParseNumber fails, number is still 0 and the limit becomes 0, which does no harm as
      // the parse then returns false below. A fraction is cut off: 1000.9 becomes 1000.
      options->limits.answerMs = static_cast<uint32_t>(number);
    } else if (flag == "--transition-ms") {
      ok = ParseNumber(value, 100, 3600000, &number);
      options->limits.transitionMs = static_cast<uint32_t>(number);
    } else if (flag == "--hang-seconds") {
      ok = ParseNumber(value, 1, 3600, &options->hangSeconds);
    } else if (flag == "--save") {
      options->save = value;
      ok = !options->save.empty();
    } else {  // --shot
      options->shot = value;
    }
    if (!ok) {
      *error = "bad value for " + flag + ": " + value;
      return false;
    }
  }
  // Done after the loop so that --save and --mix may come in either order. Inside the loop, a
  // --save after a --mix would wipe out the weights just given.
  if (!options->save.empty()) options->mix = InputMix::Rooms();
  // The text is laid over the mix chosen so far: "keys=1" changes keys alone and leaves the other
  // weights at the default or at those of Rooms(). ParseInputMix writes the message itself when it
  // refuses the text.
  return mixText.empty() || ParseInputMix(mixText, &options->mix, error);
}

}  // namespace monkey
