/*
 * Runs the classic game without a screen for a set number of frames and prints what it does. The
 * arguments become RunnerOptions, whose injections RunVrask applies before their frame; each frame
 * then steps the engine and the sound timer and prints messages, audio calls, sound changes and,
 * after a new pass, variables and the snapshot. The save callbacks get no context pointer, so they
 * share one SaveFiles object with the frame loop, and a failure noted there ends the run. Set-up
 * comes before the driver starts and is undone after the driver is gone.
 */
#include "tools/vrask_runner/vrask_runner.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "classic/engine/main_loop.h"
#include "classic/engine/options_screen.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_data_faults.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "game/saves/save_records.h"
#include "runtime/byte_order.h"
#include "tools/classic/option_numbers.h"
#include "tools/classic/slot_file.h"
#include "tools/vrask_runner/runner_audio.h"

namespace vrask_runner {

namespace {

// "F:rest" -> frame and the list in rest.
bool parseAt(const std::string& text, int* frame, std::vector<int>* values) {
  // Splits at the first colon: "10:1,2" gives frame 10 and the list 1, 2. Without a colon neither
  // output is touched.
  const size_t colon = text.find(':');
  return colon != std::string::npos && option_numbers::ParseInt(text.substr(0, colon), frame) && option_numbers::ParseIntList(text.substr(colon + 1), values);
}

// Passed through the message ring's untyped context pointer, so that printMessage knows the stream
// and the frame.
struct Printer {
  std::ostream* out;
  int frame;
};

// A text in quotes, every byte outside printable ASCII (and the quote and
// the backslash) as \xNN, a line break as \n.
void printQuoted(std::ostream& out, const char* text) {
  out << "\"";
  for (const char* c = text; *c; ++c) {
    // Unsigned, so that a byte of 128 or more cannot become a negative index below: 0xE9 gives
    // digits 14 and 9, printed as \xe9.
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u >= 32 && u < 127 && u != '"' && u != '\\') {
      out << *c;
    } else if (u == '\n') {
      out << "\\n";
    } else {
      static const char kHex[] = "0123456789abcdef";
      out << "\\x" << kHex[u >> 4] << kHex[u & 15];
    }
  }
  out << "\"";
}

void printMessage(int type, const uint8_t* payload, void* context) {
  Printer& p = *static_cast<Printer*>(context);
  std::ostream& out = *p.out;
  out << "frame " << p.frame << " message " << type;
  switch (type) {
    case vrask::kMsgTalkText: {
      char text[vrask::kMessagePayloadBytes] = {};
      // The text begins at byte 4, after the actor and kind bytes. Copying five bytes fewer than
      // the zeroed buffer holds keeps a zero at its end even when the payload has none.
      std::memcpy(text, payload + 4, vrask::kMessagePayloadBytes - 5);
      out << " actor " << static_cast<int>(payload[0]) << " kind " << static_cast<int>(payload[1]) << " ";
      printQuoted(out, text);
      break;
    }
    case vrask::kMsgScriptStarted:
      out << " script " << qon::LoadLE16(payload) << " args";
      // Fifteen 16-bit arguments fill bytes 2 to 31, between the script number and the camera; the
      // cast prints 0xFFFF as -1.
      for (int i = 0; i < 15; ++i) out << " " << static_cast<int16_t>(qon::LoadLE16(payload + 2 + 2 * i));
      out << " camera " << qon::LoadLE16(payload + 32);
      break;
    case vrask::kMsgInventoryOrVerbsChanged:
      break;
    default:
      // Other messages have no layout of their own here: the first 24 payload bytes are shown as
      // six signed 32-bit numbers.
      for (int i = 0; i < 6; ++i) out << " " << static_cast<int32_t>(qon::LoadLE32(payload + 4 * i));
      break;
  }
  out << "\n";
}

// Save slots: one buffer each (the game shell's save buffers), kept as files
// in the saves folder when there is one.
constexpr size_t kSlotBytes = 256 * 1024;

// State of one run, shared by the frame loop and the save callbacks. RunVrask replaces it at the
// start and again at the end, so neither the stream pointer nor the slot buffers outlast their
// run.
struct SaveFiles {
  slot_file::RunnerSlots slots;
  std::ostream* out = nullptr;
  int frame = 0;
  std::string failure;  // a save or load the run asked for that failed: the file and why; ends the run
  std::vector<Injection> waiting;  // save and load commands asked for whose callback has not run
};

SaveFiles& saveFiles() {
  static SaveFiles files;
  return files;
}

// Hands out the slot's own buffer, not a copy, so commandDone finds the saved bytes there
// afterwards. A slot outside 0 to kKeepDataFileSlot - 1 is refused and the outputs stay unset.
bool slotBuffer(int slot, char** buffer, uint32_t* size) {
  if (slot < 0 || slot >= vrask::savefmt::kKeepDataFileSlot) return false;
  std::vector<char>& bytes = saveFiles().slots.Buffer(slot);
  *buffer = bytes.data();
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

// Whether a slot's file is one of the program's game slot files (its version
// word, then the game's description and its save), of any size the program
// writes or reads, rather than the classic game's save alone, which begins
// with the tag "SAVE".
bool programSlotFile(uint64_t size, const std::vector<char>& bytes) {
  // The size is tested first, so the tag is compared only for a file of one of the three known
  // sizes; a file that starts with the tag counts as a classic save even if its size matches.
  return (size == saves::kGameSlotSize || size == saves::kGameSlotV4Size || size == saves::kGameSlotV6Size) &&
         std::memcmp(bytes.data(), "SAVE", 4) != 0;
}

// A save or load command's callback: a save's bytes go to the slot's file; a
// save or load that failed ends the run, naming the file and why.
void commandDone(int code, int value) {
  SaveFiles& files = saveFiles();
  // The callback gets only the code and value, so two equal requests cannot be told apart: each
  // callback strikes off one, the first in the list. The loop must stop after the erase, which
  // invalidates the iterator.
  for (auto asked = files.waiting.begin(); asked != files.waiting.end(); ++asked) {
    if (asked->a == code && asked->b == value) {
      files.waiting.erase(asked);
      break;
    }
  }
  // Variable 71 carries the outcome of a save or load, so it is read here, in the callback, before
  // the engine goes on.
  const int result = vrask::readVariable(71);
  *files.out << "frame " << files.frame << " command " << code << " " << value;
  if (code == vrask::kCmdSaveGame || code == vrask::kCmdLoadGame) *files.out << " result " << result;
  // Without a saves folder a good save stays in its buffer and nothing is written.
  if (code == vrask::kCmdSaveGame && result == vrask::kResultSaved && files.slots.InFiles()) {
    const std::vector<char>& bytes = files.slots.Buffer(value);
    // The save's length is stored big-endian after the four-byte tag: bytes 00 00 12 34 mean
    // 4,660. Only that length is passed on for writing, not the size of the whole buffer.
    const uint32_t length = qon::LoadBE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 4);
    // A failed write leaves its reason in failure, which the frame loop tests before it begins
    // another frame.
    const bool written = files.slots.Write(value, length, &files.failure);
    *files.out << (written ? " written " : " NOT written ") << files.slots.File(value);
  } else if (code == vrask::kCmdSaveGame && result != vrask::kResultSaved) {
    files.failure = files.slots.NotSaved(value, "the classic game did not save (result " + std::to_string(result) + ")");
  } else if (code == vrask::kCmdLoadGame && result != vrask::kResultLoaded) {
    files.failure = files.slots.NotLoaded(value, "the classic game refused it (damaged, or no saved game)");
  }
  *files.out << "\n";
}

// What the presentation reads of the pass just ended.
void printSnapshot(std::ostream& out, int frame) {
  vrask::ClassicFrameSnapshot& s = vrask::ClassicFrameSnapshot::Latest();
  for (int i = 0; i < s.TalkTextCount(); ++i) {
    out << "frame " << frame << " talk actor " << s.TalkText(i).talkingActor << " ";
    printQuoted(out, s.TalkText(i).text);
    out << "\n";
  }
  // A valid line alone is not enough: with verb 0 there is no sentence to show.
  if (s.sentenceLineValid && s.sentence.verb != 0) {
    out << "frame " << frame << " sentence ";
    printQuoted(out, s.sentenceLine);
    out << "\n";
  }
  int count = 0;
  const vrask::ClassicVerbEntry* verbs = s.Verbs(&count);
  if (count > 0) {
    out << "frame " << frame << " verbs";
    for (int i = 0; i < count; ++i) {
      out << " " << verbs[i].id << ":";
      printQuoted(out, verbs[i].text.CStr());
    }
    out << "\n";
  }
  for (int i = 0; i < s.DialogChoiceCount(); ++i) {
    // A choice is labelled with its y position, not its place in the list.
    out << "frame " << frame << " choice " << s.DialogChoice(i).y << " ";
    printQuoted(out, s.DialogChoice(i).text);
    out << "\n";
  }
}

}  // namespace

// The defaults in brackets are plain text, not read from RunnerOptions, so a changed default has
// to be changed here as well.
const char* RunnerUsage() {
  return "usage: vrask_runner <data folder> [--frames N] [--ticks N] [--heap KB] [--vars a,b,..]\n"
         "                    [--key F:CODE] [--click F:X,Y[,BUTTONS]] [--gate F:G]\n"
         "                    [--command F:CODE,VALUE] [--saves FOLDER]\n"
         "Runs the classic game in the data folder headless for N frames (60) and prints what each pass\n"
         "published:\n"
         "  --frames N               frames to run\n"
         "  --ticks N                240 Hz timer ticks a frame (4)\n"
         "  --heap KB                the engine's heap\n"
         "  --vars a,b,..            variables to print after every pass\n"
         "  --key F:CODE             a key pressed before frame F\n"
         "  --click F:X,Y[,BUTTONS]  a click before frame F (buttons 1 left, 2 right)\n"
         "  --gate F:G               the run gate set before frame F\n"
         "  --command F:CODE,VALUE   a host command (0 save, 1 load, ... 12) posted before frame F\n"
         "  --saves FOLDER           keep the save slots as files savegame.000-010 in FOLDER (made when\n"
         "                           missing)\n"
         "Ends with 0; 1 when the data files fail their check or the game stops on them, or a save or\n"
         "load command fails; 2 for bad arguments.\n";
}

// Fills the options as it goes, so after a false return they may be half filled and must not be
// used. The error text has to be empty on entry, because the checks below write their message only
// when none is there yet.
bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error) {
  bool haveFolder = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Steps the outer loop's own index, so a value is used up here and never read as an argument
    // itself.
    auto next = [&](std::string* value) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *value = argv[++i];
      return true;
    };
    std::string value;
    if (arg == "--frames" || arg == "--ticks" || arg == "--heap") {
      int number = 0;
      if (!next(&value) || !option_numbers::ParseInt(value, &number) || number < 0) {
        // Keeps the "needs a value" message when next() failed; otherwise the value was there but
        // was no number, or was negative.
        if (error->empty()) *error = arg + " needs a number, not '" + value + "'";
        return false;
      }
      (arg == "--frames" ? options->frames : arg == "--ticks" ? options->ticksPerFrame : options->heapKb) = number;
    } else if (arg == "--vars") {
      if (!next(&value) || !option_numbers::ParseIntList(value, &options->variables)) {
        if (error->empty()) *error = "--vars needs a list of numbers, not '" + value + "'";
        return false;
      }
    } else if (arg == "--saves") {
      // An empty name is refused because RunVrask takes an empty savesFolder to mean that no files
      // are kept.
      if (!next(&value) || value.empty()) {
        if (error->empty()) *error = "--saves needs a folder";
        return false;
      }
      options->savesFolder = value;
    } else if (arg == "--key" || arg == "--click" || arg == "--gate" || arg == "--command") {
      Injection injection;
      std::vector<int> values;
      if (!next(&value) || !parseAt(value, &injection.frame, &values)) {
        if (error->empty()) *error = arg + " needs FRAME:VALUES, not '" + value + "'";
        return false;
      }
      // A key or gate takes one value, a command two, a click two or three. "--click 30:160,100,2"
      // gives frame 30, a 160, b 100 and c 2; without the buttons c keeps its default.
      const size_t wanted = arg == "--click" || arg == "--command" ? 2 : 1;
      if (values.size() != wanted && !(arg == "--click" && values.size() == 3)) {
        *error = arg + " has the wrong number of values in '" + value + "'";
        return false;
      }
      injection.kind = arg == "--key"       ? Injection::kKey
                       : arg == "--click"   ? Injection::kClick
                       : arg == "--command" ? Injection::kCommand
                                            : Injection::kGate;
      injection.a = values[0];
      if (values.size() > 1) injection.b = values[1];
      if (values.size() > 2) injection.c = values[2];
      // Kept in the order given, which is also the order in which injections for the same frame
      // are applied.
      options->injections.push_back(injection);
    } else if (arg == "--help" || arg == "-h") {
      // Succeeds at once, with no data folder needed and the remaining arguments unread, so the
      // caller has to test help before it runs anything.
      options->help = true;
      return true;
    } else if (!arg.empty() && arg[0] != '-' && !haveFolder) {
      options->dataFolder = arg;
      haveFolder = true;
    } else {
      *error = "unknown argument '" + arg + "'";
      return false;
    }
  }
  if (!haveFolder) {
    *error = "no data folder given";
    return false;
  }
  return true;
}

// Returns 0 for a full run and 1 for any failure, with the reason printed to out. The engine, the
// host hooks and the current folder belong to the whole process, so two runs must not overlap.
int RunVrask(const RunnerOptions& options, std::ostream& out) {
  std::error_code failed;
  // Remembered for two uses: to go back on the way out, and to resolve a relative saves folder,
  // since the current folder is soon the data folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(options.dataFolder, failed);
  if (failed) {
    out << "cannot enter data folder " << options.dataFolder << "\n";
    return 1;
  }
  // The data files checked as the program checks them before it plays: the
  // engine would wait for a missing file for ever, or stop on a damaged one
  // saying only what it was looking for.
  vrask::DataFileFault fault;
  if (!CheckClassicDataFolder(&fault)) {
    out << fault.file << ": " << fault.why << "\n";
    std::filesystem::current_path(previous, failed);
    return 1;
  }
  // Engine state is global; the reset here and the one at the end keep one run from showing in the
  // next.
  vrask::resetWholeEngine();
  SaveFiles& files = saveFiles();
  files = SaveFiles{};
  files.out = &out;
  // A relative folder is joined to the caller's folder, while an absolute one replaces it in the
  // join. An empty name is passed on empty, because joining it would name the caller's folder
  // itself.
  files.slots = slot_file::RunnerSlots(
      options.savesFolder.empty() ? "" : std::filesystem::absolute(previous / options.savesFolder).string(), 0,
      kSlotBytes);
  files.slots.MakeFolder();
  files.slots.SetProgramForm({&programSlotFile, "a version and the game's description before its save",
                              "the classic game's save alone"});
  vrask::ClassicFrameSnapshot::Create();
  ClassicFileShim::SetSaveStreamCallbacks(slotBuffer, nullptr);
  // The shell's timer and the audio client, headless: the sound timer is
  // stepped by the frame time and every audio-client call is printed.
  HeadlessClassicShell shell;
  // Declared outside the driver's block, like the shell, so both outlive the driver while the host
  // services point at them.
  RunnerAudio audio;
  SetClassicHostServices({&shell, nullptr, &audio});
  SoundTimerPump soundTimer(&shell);
  std::vector<int> soundStatus;
  for (const Injection& injection : options.injections) {
    // The field a is also a key code or an x position, so this counts only together with the kind
    // test below. Requests are listed before the first frame, so that one set for a frame never
    // reached is reported too.
    const bool saveOrLoad = injection.a == vrask::kCmdSaveGame || injection.a == vrask::kCmdLoadGame;
    if (injection.kind == Injection::kCommand && saveOrLoad) files.waiting.push_back(injection);
  }
  int result = 0;
  {
    vrask::VraskJobDriver driver;
    if (!driver.Start(options.heapKb)) {
      out << "cannot start the engine job\n";
      result = 1;
    }
    uint32_t lastPass = 0;
    // Frames count from 1, so an injection for frame 0 is never applied. A failure is tested only
    // here, so the frame in which it happened is still printed to its end.
    for (int frame = 1; result == 0 && frame <= options.frames && !driver.Finished() && files.failure.empty(); ++frame) {
      for (const Injection& injection : options.injections) {
        if (injection.frame != frame) continue;
        switch (injection.kind) {
          case Injection::kKey: vrask::hostPostKey(injection.a); break;
          case Injection::kClick:
            vrask::hostSetMousePos(injection.a, injection.b);
            // Added to the buttons already latched, so a left and a right click on the same frame
            // give 1 | 2 = 3.
            vrask::vraskState().host.latchedButtons |= injection.c;
            break;
          case Injection::kGate: vrask::vraskState().host.runGate = static_cast<int8_t>(injection.a); break;
          // Only queues the command; commandDone reports it once the engine has carried it out,
          // which may be some frames later.
          case Injection::kCommand: vrask::ClassicCommandRing::Post(injection.a, injection.b, commandDone); break;
        }
      }
      // Set before the engine is stepped, because commandDone prints this number.
      files.frame = frame;
      driver.Frame(options.ticksPerFrame);
      // Gets the same ticks as the engine, so sound time and game time advance together.
      soundTimer.Frame(options.ticksPerFrame);
      Printer printer{&out, frame};
      // Output within a frame is grouped by source, messages first and then audio, sound status
      // and the pass, so the order of lines across groups is not the order of events.
      vrask::ClassicMessageRing::Drain(printMessage, &printer);
      for (const std::string& line : audio.client.lines) out << "frame " << frame << " audio " << line << "\n";
      audio.client.lines.clear();
      if (!driver.Finished()) {
        for (const std::string& line : soundStatusChanges(&soundStatus)) out << "frame " << frame << " " << line << "\n";
      }
      const uint32_t passes = vrask::scriptState().passCount;
      // A frame may end without a new pass, and then there is nothing new to print; if several
      // passes ran, only the state after the last is shown.
      if (passes != lastPass && !driver.Finished()) {
        lastPass = passes;
        out << "frame " << frame << " pass " << passes;
        for (int variable : options.variables) out << " v" << variable << "=" << vrask::readVariable(variable);
        out << "\n";
        printSnapshot(out, frame);
      }
    }
    // The engine stopped on its data (its error screen waits for a key, or
    // it ended): told before the engine is stopped, while it knows the file.
    const bool stopped = driver.Finished() ? vrask::lastEngineExit().fatal : vrask::vraskState().dialogs.showingError;
    std::string file, why;
    if (stopped) DescribeClassicDataStop(&file, &why);
    // Taken before Stop(), so that a run cut short here is not reported below as a game that ended
    // by itself.
    const bool ended = driver.Finished();
    if (!driver.Finished()) driver.Stop();
    // A save or load asked for and never run is a failure of the run too.
    if (files.failure.empty() && !files.waiting.empty()) {
      // One request is enough to fail the run, so only the first still waiting is named.
      const Injection& asked = files.waiting.front();
      // With a run of 60 frames, a save set for frame 90 is told that the run ended at frame 60
      // first; one set for frame 60 that is still waiting is told that the engine had not run it.
      files.failure = files.slots.Place(asked.b) + ": the " + (asked.a == vrask::kCmdSaveGame ? "save" : "load") +
                      " command asked for at frame " + std::to_string(asked.frame) + " was never run: " +
                      (ended                      ? std::string("the classic game ended first")
                       : asked.frame > files.frame ? "the run ended at frame " + std::to_string(files.frame) + " first"
                                                   : "the engine had not run it when the run ended at frame " +
                                                         std::to_string(files.frame));
    }
    // A stop on the data comes before a failed save or load, and only one reason is printed.
    if (stopped) {
      out << file << ": " << why << "\n";
      result = 1;
    } else if (!files.failure.empty()) {
      out << files.failure << "\n";
      result = 1;
    }
  }
  // Unhooked before the slots are cleared below, as slotBuffer hands out pointers into them.
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
  vrask::ClassicFrameSnapshot::DestroyAll();
  files = SaveFiles{};
  vrask::resetWholeEngine();
  // Cleared while the shell and audio objects still exist, so no pointer to these locals is left
  // behind.
  SetClassicHostServices({});
  std::filesystem::current_path(previous, failed);
  return result;
}

}  // namespace vrask_runner
