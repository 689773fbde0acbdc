#include "tools/zindle/zindle_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "platform/atomic_file.h"
#include "runtime/byte_order.h"
#include "tools/zindle/png_writer.h"
#include "zindle/host_interface.h"
#include "zindle/zindle_state.h"

namespace zindle_runner {

namespace {

constexpr int kTicksPerSecond = 240;
constexpr int kSlotBytes = 8192;  // a Zindle save slot's buffer

bool parseInt(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (*end != 0) return false;
  *value = static_cast<int>(v);
  return true;
}

bool parseList(const std::string& text, std::vector<int>* values) {
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    int value = 0;
    if (!parseInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), &value)) return false;
    values->push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Save slots: one buffer each, kept as savegame.(100 + n) in the saves folder.
struct Slots {
  std::string folder;
  std::map<int, std::vector<char>> buffers;
};

Slots& slots() {
  static Slots s;
  return s;
}

std::string slotFile(int slot) {
  char name[32];
  std::snprintf(name, sizeof(name), "savegame.%03d", 100 + slot);
  return slots().folder + "/" + name;
}

bool slotBuffer(int slot, char** buffer, uint32_t* size) {
  if (slot < 0 || slot > 10) return false;
  std::vector<char>& bytes = slots().buffers[slot];
  if (bytes.empty()) {
    bytes.assign(kSlotBytes, 0);
    if (!slots().folder.empty()) {
      std::ifstream file(slotFile(slot), std::ios::binary);
      file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  *buffer = bytes.data();
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

struct Printer {
  std::ostream* out = nullptr;
  int frame = 0;
};

Printer& printer() {
  static Printer p;
  return p;
}

void printDebug(const char* text) { *printer().out << "frame " << printer().frame << " debug " << text << "\n"; }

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

}  // namespace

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
      if (!value(&v) || !parseInt(v, &options->frames) || options->frames < 0) {
        *error = "--frames takes a count";
        return false;
      }
    } else if (arg == "--vars") {
      if (!value(&v) || !parseList(v, &options->variables)) {
        *error = "--vars takes a,b,...";
        return false;
      }
    } else if (arg == "--saves") {
      if (!value(&options->savesFolder)) {
        *error = "--saves takes a folder";
        return false;
      }
    } else if (arg == "--key" || arg == "--click" || arg == "--screenshot") {
      Injection injection;
      const size_t colon = value(&v) ? v.find(':') : std::string::npos;
      if (colon == std::string::npos || !parseInt(v.substr(0, colon), &injection.frame)) {
        *error = arg + " takes F:...";
        return false;
      }
      const std::string rest = v.substr(colon + 1);
      std::vector<int> numbers;
      if (arg == "--key") {
        injection.kind = Injection::kKey;
        if (!parseInt(rest, &injection.a)) {
          *error = "--key takes F:CODE";
          return false;
        }
      } else if (arg == "--click") {
        injection.kind = Injection::kClick;
        if (!parseList(rest, &numbers) || numbers.size() != 2) {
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
    } else if (arg.rfind("--", 0) == 0) {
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
    *error = "usage: zindle_runner <data folder> [--frames N] [--vars a,b] [--key F:CODE] [--click F:X,Y] "
             "[--screenshot F:FILE.png] [--saves FOLDER]";
    return false;
  }
  return true;
}

int RunZindle(const RunnerOptions& options, std::ostream& out) {
  // Screenshots are written relative to where the runner was started.
  const std::filesystem::path started = std::filesystem::current_path();
  std::error_code failed;
  std::filesystem::current_path(options.dataFolder, failed);
  if (failed) {
    out << "cannot enter data folder " << options.dataFolder << "\n";
    return 1;
  }
  slots() = Slots{};
  slots().folder = options.savesFolder;
  printer().out = &out;
  printer().frame = 0;
  vrask::ClassicMessageRing::CreateAll();
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, &slotBuffer);
  zindle::ZindleCreateState().host.debugLine = &printDebug;
  zindle::ZindleStart();
  vrask::ClassicMessageRing::Drain(printMessage, &out);
  auto record = std::make_unique<zindle::ZindleFrameRecord>();
  std::string shownLine = messageLine();
  std::string lastVars;
  int result = 0;
  for (int frame = 1; frame <= options.frames; ++frame) {
    printer().frame = frame;
    for (const Injection& injection : options.injections) {
      if (injection.frame != frame) continue;
      if (injection.kind == Injection::kKey) {
        vrask::hostPostKey(injection.a);
      } else if (injection.kind == Injection::kClick) {
        vrask::hostSetMousePos(injection.a, injection.b);
        vrask::vraskState().host.latchedButtons |= 1;
      }
    }
    // The shell's burst: one interpreter frame's worth of 240 Hz ticks.
    const zindle::ZindleTimerHooks hooks = zindle::ZindleGetTimerHooks();
    const int speed = hooks.speed > 4 ? hooks.speed : 4;
    const int calls = hooks.rate * 4 * speed / kTicksPerSecond;
    for (int i = 0; i < calls && hooks.callback; ++i) hooks.callback();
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
    if (zindle::ZindleHasSaveRequest()) {
      out << "frame " << frame << " autosave requested";
      std::vector<char>& bytes = slots().buffers[0];
      if (!slots().folder.empty() && !bytes.empty()) {
        const bool written = platform::WriteFileAtomically(slotFile(0).c_str(), bytes.data(), bytes.size());
        out << (written ? " written " : " NOT written ") << slotFile(0);
      }
      out << "\n";
      zindle::ZindleClearSaveRequest();
    }
    if (zindle::ZindleIsGameOver()) out << "frame " << frame << " game over\n";
    for (const Injection& injection : options.injections) {
      if (injection.frame != frame || injection.kind != Injection::kScreenshot) continue;
      const std::filesystem::path path = std::filesystem::path(injection.path).is_absolute()
                                             ? std::filesystem::path(injection.path)
                                             : started / injection.path;
      out << "frame " << frame << " screenshot " << path.string() << (screenshot(*record, path.string()) ? "" : " FAILED")
          << "\n";
    }
    if (!unfinished) {
      const int error = zindle::zs().host.lastError;
      out << "frame " << frame << " the interpreter ended";
      if (error != 0) out << " with ERROR #" << error;
      out << "\n";
      result = error != 0 ? 1 : 0;
      break;
    }
  }
  zindle::ZindleStop();
  vrask::ClassicMessageRing::Drain(printMessage, &out);
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
  zindle::zs().host.debugLine = nullptr;
  std::filesystem::current_path(started, failed);
  return result;
}

}  // namespace zindle_runner
