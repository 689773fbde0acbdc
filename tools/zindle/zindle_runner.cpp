#include "tools/zindle/zindle_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "game/saves/save_records.h"
#include "platform/atomic_file.h"
#include "runtime/byte_order.h"
#include "tools/classic/option_numbers.h"
#include "tools/classic/slot_file.h"
#include "tools/zindle/png_writer.h"
#include "tools/zindle/zindle_data_builder.h"
#include "zindle/host_interface.h"
#include "zindle/saved_games.h"
#include "zindle/tone_generator.h"
#include "zindle/zindle_state.h"

namespace zindle_runner {

namespace {

constexpr int kTicksPerSecond = 240;
constexpr int kSlotBytes = 8192;  // a Zindle save slot's buffer
constexpr uint32_t kToneRate = 48000;  // the tone stream's samples a second

// Save slots: one buffer each, kept as savegame.(100 + n) in the saves folder.
slot_file::RunnerSlots& slots() {
  static slot_file::RunnerSlots s;
  return s;
}

bool slotBuffer(int slot, char** buffer, uint32_t* size) {
  if (slot < 0 || slot > 10) return false;
  std::vector<char>& bytes = slots().Buffer(slot);
  *buffer = bytes.data();
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

struct Printer {
  std::ostream* out = nullptr;
  int frame = 0;
  std::string lastDebug;  // the interpreter's last debug line: what a fatal error was about
};

Printer& printer() {
  static Printer p;
  return p;
}

void printDebug(const char* text) {
  *printer().out << "frame " << printer().frame << " debug " << text << "\n";
  // The fatal path's own "ERROR #n" line says no more than the error's number.
  if (std::strncmp(text, "ERROR #", 7) != 0) printer().lastDebug = text;
}

// The length word at the head of a slot's scrambled game; 0 for an empty slot
// (a game's first byte is never 0: a length whose low byte is the key is made
// one longer).
int gameLength(const std::vector<char>& bytes) {
  if (bytes.size() < 2 || bytes[0] == 0) return 0;
  return (static_cast<uint8_t>(bytes[0]) ^ zindle::fmt::kDataKey) |
         ((static_cast<uint8_t>(bytes[1]) ^ zindle::fmt::kDataKey) << 8);
}

// A save or load the run asked for, once the interpreter is done with it
// (`made`: the save was written, or the load took): a save's game goes to its
// file; one that was not made is the line that ends the run.
std::string finishSaveOrLoad(const Injection& asked, bool made, std::ostream& out, int frame) {
  const zindle::HostState& host = zindle::zs().host;
  std::vector<char>& bytes = slots().Buffer(asked.a);
  std::string failure;
  if (asked.kind == Injection::kSave) {
    if (!made) {
      const std::string& said = printer().lastDebug;
      return slots().NotSaved(asked.a, "the earlier game did not save (result " + std::to_string(host.saveResult) + ")" +
                                           (said.rfind("save ", 0) == 0 ? ": " + said : ""));
    }
    out << "frame " << frame << " save into slot " << asked.a << ": its game is " << gameLength(bytes) << " bytes";
    if (slots().InFiles()) {
      const bool written = slots().Write(asked.a, bytes.size(), &failure);
      out << (written ? " written " : " NOT written ") << slots().File(asked.a);
    }
    out << "\n";
    return failure;
  }
  if (!made) {
    std::string why;
    if (zindle::ZindleCheckSavedImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why)) {
      why = "damaged, or no saved game";
    }
    return slots().NotLoaded(asked.a, "the earlier game refused it: " + why);
  }
  out << "frame " << frame << " load from slot " << asked.a << ": its game is " << gameLength(bytes) << " bytes\n";
  return failure;
}

// A save or load asked for that the run ended before the interpreter made.
std::string notMade(const Injection& asked, bool handed, bool ended, int lastFrame) {
  const bool save = asked.kind == Injection::kSave;
  std::string why = std::string(save ? "the save" : "the load") + " asked for at frame " + std::to_string(asked.frame) +
                    " was never made: ";
  if (ended) {
    why += "the earlier game ended first";
  } else if (asked.frame > lastFrame) {
    why += "the run ended at frame " + std::to_string(lastFrame) + " first";
  } else if (!handed) {
    why += "the run ended at frame " + std::to_string(lastFrame) + " while an earlier save or load ran";
  } else if (save && zindle::zs().host.inCutscene != 0) {
    why += "the game held it back in a cut-scene until the run ended at frame " + std::to_string(lastFrame);
  } else {
    why += "the game had not run it when the run ended at frame " + std::to_string(lastFrame);
  }
  return slots().Place(asked.a) + ": " + why;
}

// The data file at fault when the interpreter stopped on its data or waits to
// read a damaged record again, named as it lies in the data folder: the one
// being read, else the one that holds what the interpreter's message names (a
// room is its own file; a costume, a sound or a global script lies where the
// index puts it; a room's script in the room loaded; a room the index has no
// entry for is the index's fault). Empty when the message names no data file.
std::string faultFile(const std::string& said) {
  const zindle::ZindleState& s = zindle::zs();
  const auto name = [](int file) { return zindle_builder::ZindleFileName(file); };
  if (s.files.readingFile >= 0) return name(s.files.readingFile);
  const char* text = said.c_str();
  int number = -1, kind = -1;
  if (said.rfind("index ", 0) == 0 || said.find(": no index entry") != std::string::npos) return name(0);
  if (std::sscanf(text, "room %d:", &number) == 1) {
    return number >= 1 && number <= zindle::fmt::kMaxRoom ? name(number) : "";
  }
  if (std::sscanf(text, "costume %d:", &number) == 1) {
    return number >= 0 && number < zindle::fmt::kCostumeEntries ? name(s.index.costumeFile[number]) : "";
  }
  if (std::sscanf(text, "sound %d:", &number) == 1) {
    return number >= 0 && number < zindle::fmt::kSoundEntries ? name(s.index.soundFile[number]) : "";
  }
  if (std::sscanf(text, "script slot %*d (kind %d, number %d)", &kind, &number) == 2 && kind == zindle::kGlobalScript) {
    return number >= 0 && number < zindle::fmt::kScriptEntries ? name(s.index.scriptFile[number]) : "";
  }
  if (kind == zindle::kRoomCode) return s.room.loaded != 0 ? name(s.room.loaded) : "";
  return "";
}

void printMessage(int type, const uint8_t* payload, void* context) {
  std::ostream& out = *static_cast<std::ostream*>(context);
  out << "frame " << printer().frame << " message " << type;
  if (type == vrask::kMsgZindleEvent) {
    out << " sound " << static_cast<int32_t>(qon::LoadLE32(payload)) << " room "
        << static_cast<int32_t>(qon::LoadLE32(payload + 4));
  }
  out << "\n";
}

std::string messageLine() {
  const zindle::TextState& t = zindle::zs().text;
  std::string line(reinterpret_cast<const char*>(t.message), zindle::kMessageLine);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool screenshot(const zindle::ZindleFrameRecord& record, const std::string& path) {
  std::vector<uint8_t> rgb(static_cast<size_t>(zindle::kScreenBytes) * 3);
  for (int i = 0; i < zindle::kScreenBytes; ++i) {
    const uint32_t colour = record.palette[record.screen[i]];
    rgb[3 * i] = static_cast<uint8_t>(colour >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(colour >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(colour);
  }
  return zindle_tools::WritePng(path, zindle::kScreenWidth, zindle::kScreenHeight, rgb);
}

// The tone output as an 8-bit mono WAV file at 48 kHz (WAV's 8-bit samples are unsigned).
bool writeWav(const std::string& path, const std::vector<int8_t>& samples) {
  std::vector<uint8_t> bytes(44);
  const uint32_t size = static_cast<uint32_t>(samples.size());
  std::memcpy(bytes.data(), "RIFF", 4);
  qon::StoreLE32(bytes.data() + 4, 36 + size);
  std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
  qon::StoreLE32(bytes.data() + 16, 16);
  qon::StoreLE16(bytes.data() + 20, 1);  // PCM
  qon::StoreLE16(bytes.data() + 22, 1);  // mono
  qon::StoreLE32(bytes.data() + 24, kToneRate);
  qon::StoreLE32(bytes.data() + 28, kToneRate);
  qon::StoreLE16(bytes.data() + 32, 1);
  qon::StoreLE16(bytes.data() + 34, 8);
  std::memcpy(bytes.data() + 36, "data", 4);
  qon::StoreLE32(bytes.data() + 40, size);
  for (int8_t v : samples) bytes.push_back(static_cast<uint8_t>(v + 128));
  return platform::WriteFileAtomically(path.c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

const char* RunnerUsage() {
  return "usage: zindle_runner <data folder> [--frames N] [--vars a,b,..] [--key F:CODE] [--click F:X,Y]\n"
         "                     [--screenshot F:FILE.png] [--save F:SLOT] [--load F:SLOT] [--saves FOLDER]\n"
         "                     [--wav FILE]\n"
         "Runs the earlier game in the data folder headless for N frames (60) and prints each frame:\n"
         "  --frames N             frames to run\n"
         "  --vars a,b,..          variables to print whenever they change\n"
         "  --key F:CODE           a key pressed before frame F\n"
         "  --click F:X,Y          a click at X,Y (the game's 320 x 200 screen) before frame F\n"
         "  --screenshot F:FILE    the screen after frame F, as a PNG file\n"
         "  --save F:SLOT          a save into slot 0-10 asked for before frame F\n"
         "  --load F:SLOT          a load from slot 0-10 asked for before frame F\n"
         "  --saves FOLDER         keep the slots as files savegame.100-110 in FOLDER (made when missing)\n"
         "  --wav FILE             the tone output, as a WAV file\n"
         "Saves and loads run one at a time, in the order asked for. Ends with 0; 1 when the game\n"
         "stops on an error or damaged data, or a save or load asked for fails or is never made;\n"
         "2 for bad arguments.\n";
}

bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--frames") {
      if (!value(&v) || !option_numbers::ParseInt(v, &options->frames) || options->frames < 0) {
        *error = "--frames takes a count";
        return false;
      }
    } else if (arg == "--vars") {
      if (!value(&v) || !option_numbers::ParseIntList(v, &options->variables)) {
        *error = "--vars takes a,b,...";
        return false;
      }
    } else if (arg == "--wav") {
      if (!value(&options->wavPath)) {
        *error = "--wav takes a file";
        return false;
      }
    } else if (arg == "--saves") {
      if (!value(&options->savesFolder)) {
        *error = "--saves takes a folder";
        return false;
      }
    } else if (arg == "--key" || arg == "--click" || arg == "--screenshot" || arg == "--save" || arg == "--load") {
      Injection injection;
      const size_t colon = value(&v) ? v.find(':') : std::string::npos;
      if (colon == std::string::npos || !option_numbers::ParseInt(v.substr(0, colon), &injection.frame)) {
        *error = arg + " takes F:...";
        return false;
      }
      const std::string rest = v.substr(colon + 1);
      std::vector<int> numbers;
      if (arg == "--key") {
        injection.kind = Injection::kKey;
        if (!option_numbers::ParseInt(rest, &injection.a)) {
          *error = "--key takes F:CODE";
          return false;
        }
      } else if (arg == "--save" || arg == "--load") {
        injection.kind = arg == "--save" ? Injection::kSave : Injection::kLoad;
        if (!option_numbers::ParseInt(rest, &injection.a) || injection.a < 0 || injection.a > 10) {
          *error = arg + " takes F:SLOT (0-10)";
          return false;
        }
      } else if (arg == "--click") {
        injection.kind = Injection::kClick;
        if (!option_numbers::ParseIntList(rest, &numbers) || numbers.size() != 2) {
          *error = "--click takes F:X,Y";
          return false;
        }
        injection.a = numbers[0];
        injection.b = numbers[1];
      } else {
        injection.kind = Injection::kScreenshot;
        injection.path = rest;
        if (rest.empty()) {
          *error = "--screenshot takes F:FILE.png";
          return false;
        }
      }
      options->injections.push_back(injection);
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
      return true;
    } else if (arg.rfind("-", 0) == 0) {
      *error = "unknown switch " + arg;
      return false;
    } else if (options->dataFolder.empty()) {
      options->dataFolder = arg;
    } else {
      *error = "one data folder only";
      return false;
    }
  }
  if (options->dataFolder.empty()) {
    *error = "no data folder given";
    return false;
  }
  return true;
}

int RunZindle(const RunnerOptions& options, std::ostream& out) {
  // The runner works inside the data folder: every path it was given
  // (screenshots, the tone file, the saves folder) counts from where it was started.
  const std::filesystem::path started = std::filesystem::current_path();
  const auto fromStart = [&started](const std::string& path) {
    return std::filesystem::path(path).is_absolute() ? std::filesystem::path(path) : started / path;
  };
  std::error_code failed;
  std::filesystem::current_path(options.dataFolder, failed);
  if (failed) {
    out << "cannot enter data folder " << options.dataFolder << "\n";
    return 1;
  }
  slots() = slot_file::RunnerSlots(options.savesFolder.empty() ? "" : fromStart(options.savesFolder).string(), 100,
                                   kSlotBytes);
  slots().MakeFolder();
  // The program's own slot file holds a save time before the game.
  slots().SetProgramForm({[](uint64_t size, const std::vector<char>&) { return size == saves::kZindleSlotSize; },
                          "a save time before the game", "the earlier game's save alone"});
  printer() = Printer{&out, 0, ""};
  vrask::ClassicMessageRing::CreateAll();
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, &slotBuffer);
  zindle::ZindleCreateState().host.debugLine = &printDebug;
  zindle::ZindleStart();
  vrask::ClassicMessageRing::Drain(printMessage, &out);
  auto record = std::make_unique<zindle::ZindleFrameRecord>();
  std::string shownLine = messageLine();
  std::string lastVars;
  int result = 0;
  std::vector<int8_t> tone;
  bool gameOver = false;
  double pendingSamples = 0;
  // Saves and loads asked for, in order. The interpreter holds one request at
  // a time, so only the first is handed to it; the next once it is over.
  std::deque<Injection> waiting;
  bool handed = false;         // the first waiting one is with the interpreter
  uint32_t savesBefore = 0;    // the interpreter's count of saves written when it was handed
  bool ended = false;          // the interpreter's job is over
  int lastFrame = 0;
  std::string failure;             // the file and why a save, a load or the data failed; ends the run
  zindle::ZindleResetTone(kToneRate);
  for (int frame = 1; frame <= options.frames; ++frame) {
    printer().frame = frame;
    lastFrame = frame;
    for (const Injection& injection : options.injections) {
      if (injection.frame != frame) continue;
      if (injection.kind == Injection::kKey) {
        vrask::hostPostKey(injection.a);
      } else if (injection.kind == Injection::kClick) {
        vrask::hostSetMousePos(injection.a, injection.b);
        vrask::vraskState().host.latchedButtons |= 1;
      } else if (injection.kind == Injection::kSave || injection.kind == Injection::kLoad) {
        waiting.push_back(injection);
      }
    }
    if (!handed && !waiting.empty()) {
      const Injection& next = waiting.front();
      if (next.kind == Injection::kSave) {
        zindle::ZindleRequestSave(next.a);
      } else {
        zindle::ZindleRequestLoad(next.a);
      }
      handed = true;
      savesBefore = zindle::ZindleSavesWritten();
    }
    // The shell's burst: one interpreter frame's worth of 240 Hz ticks.
    const zindle::ZindleTimerHooks hooks = zindle::ZindleGetTimerHooks();
    const int speed = hooks.speed > 4 ? hooks.speed : 4;
    const int calls = hooks.rate * 4 * speed / kTicksPerSecond;
    for (int i = 0; i < calls && hooks.callback; ++i) hooks.callback();
    // The tone stream pulls what those ticks queued, as the mixer does at 48 kHz.
    pendingSamples += calls * zindle::kSnapshotSeconds * kToneRate;
    if (pendingSamples >= 1.0) {
      const uint32_t count = static_cast<uint32_t>(pendingSamples);
      pendingSamples -= count;
      const size_t at = tone.size();
      tone.resize(at + count);
      zindle::ZindleFillAudio(tone.data() + at, count);
    }
    const bool unfinished = zindle::ZindleStepAndCopyFrame(record.get());
    vrask::ClassicMessageRing::Drain(printMessage, &out);
    std::string vars;
    for (const int v : options.variables) {
      if (v >= 0 && v < zindle::kVariables) vars += " v" + std::to_string(v) + "=" + std::to_string(zindle::zs().scripts.vars[v]);
    }
    if (vars != lastVars) {
      out << "frame " << frame << " vars" << vars << "\n";
      lastVars = vars;
    }
    const std::string line = messageLine();
    if (line != shownLine) {
      out << "frame " << frame << " line \"" << line << "\"\n";
      shownLine = line;
    }
    // The one handed over is over once the interpreter says so: a save by its
    // count of saves written (made) or by its request cleared (refused), a
    // load by its request cleared.
    const zindle::HostState& host = zindle::zs().host;
    const bool saveMade =
        handed && waiting.front().kind == Injection::kSave && zindle::ZindleSavesWritten() != savesBefore;
    const bool over = handed && (waiting.front().kind == Injection::kSave ? saveMade || host.saveRequested == 0
                                                                          : host.loadRequested == 0);
    // A save into slot 0 the run asked for raises the autosave request too: it is told once, as the save asked for.
    if (zindle::ZindleHasSaveRequest() && saveMade && waiting.front().a == 0) {
      zindle::ZindleClearSaveRequest();
    } else if (zindle::ZindleHasSaveRequest()) {
      out << "frame " << frame << " autosave requested";
      if (slots().InFiles()) {
        const bool written = slots().Write(0, kSlotBytes, &failure);
        out << (written ? " written " : " NOT written ") << slots().File(0);
      }
      out << "\n";
      zindle::ZindleClearSaveRequest();
    }
    if (over && failure.empty()) {
      const bool made = waiting.front().kind == Injection::kSave ? saveMade : host.loadResult == zindle::kGameLoaded;
      failure = finishSaveOrLoad(waiting.front(), made, out, frame);
      waiting.pop_front();
      handed = false;
    }
    if (failure.empty() && zindle::zs().files.retrying) {
      failure = faultFile(printer().lastDebug) +
                ": a record in it is damaged (the game shows \"ERROR READING FILE\" and waits to read it again)";
    }
    if (zindle::ZindleIsGameOver() && !gameOver) {
      out << "frame " << frame << " game over\n";
      gameOver = true;
    }
    for (const Injection& injection : options.injections) {
      if (injection.frame != frame || injection.kind != Injection::kScreenshot) continue;
      const std::filesystem::path path = fromStart(injection.path);
      out << "frame " << frame << " screenshot " << path.string() << (screenshot(*record, path.string()) ? "" : " FAILED")
          << "\n";
    }
    if (!unfinished) {
      ended = true;
      const int error = zindle::zs().host.lastError;
      out << "frame " << frame << " the interpreter ended";
      if (error != 0) out << " with ERROR #" << error;
      out << "\n";
      const bool reading = zindle::zs().files.readingFile >= 0;
      const std::string file = faultFile(printer().lastDebug);
      if (error != 0 && failure.empty() && reading && !std::filesystem::exists(file, failed)) {
        failure = file + ": the file is missing";
      } else if (error != 0 && failure.empty()) {
        failure = (file.empty() ? options.dataFolder : file) + ": the earlier game stopped with ERROR #" +
                  std::to_string(error) + (printer().lastDebug.empty() ? "" : ": " + printer().lastDebug);
      }
      break;
    }
    if (!failure.empty()) break;
  }
  // A save or load asked for and never made is a failure of the run too.
  for (const Injection& injection : options.injections) {
    if ((injection.kind == Injection::kSave || injection.kind == Injection::kLoad) && injection.frame > lastFrame) {
      waiting.push_back(injection);
    }
  }
  if (failure.empty() && !waiting.empty()) failure = notMade(waiting.front(), handed, ended, lastFrame);
  zindle::ZindleStop();
  vrask::ClassicMessageRing::Drain(printMessage, &out);
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
  if (!options.wavPath.empty()) {
    const std::filesystem::path path = fromStart(options.wavPath);
    size_t loud = 0;
    for (int8_t v : tone) loud += v != 0 ? 1 : 0;
    out << "tone " << tone.size() << " samples, " << loud << " not silent, " << path.string()
        << (writeWav(path.string(), tone) ? "" : " FAILED") << "\n";
  }
  zindle::zs().host.debugLine = nullptr;
  std::filesystem::current_path(started, failed);
  if (!failure.empty()) {
    out << failure << "\n";
    result = 1;
  }
  return result;
}

}  // namespace zindle_runner
