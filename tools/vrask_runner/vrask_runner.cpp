#include "tools/vrask_runner/vrask_runner.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "classic/engine/main_loop.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "tools/vrask_runner/runner_audio.h"
#include "runtime/byte_order.h"

namespace vrask_runner {

namespace {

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

// "F:rest" -> frame and the list in rest.
bool parseAt(const std::string& text, int* frame, std::vector<int>* values) {
  const size_t colon = text.find(':');
  return colon != std::string::npos && parseInt(text.substr(0, colon), frame) && parseList(text.substr(colon + 1), values);
}

struct Printer {
  std::ostream* out;
  int frame;
};

void printMessage(int type, const uint8_t* payload, void* context) {
  Printer& p = *static_cast<Printer*>(context);
  std::ostream& out = *p.out;
  out << "frame " << p.frame << " message " << type;
  switch (type) {
    case vrask::kMsgTalkText: {
      char text[vrask::kMessagePayloadBytes] = {};
      std::memcpy(text, payload + 4, vrask::kMessagePayloadBytes - 5);
      out << " actor " << static_cast<int>(payload[0]) << " kind " << static_cast<int>(payload[1]) << " \"";
      for (const char* c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u >= 32 && u < 127 && u != '"' && u != '\\') {
          out << *c;
        } else {
          static const char kHex[] = "0123456789abcdef";
          out << "\\x" << kHex[u >> 4] << kHex[u & 15];
        }
      }
      out << "\"";
      break;
    }
    case vrask::kMsgScriptStarted:
      out << " script " << qon::LoadLE16(payload) << " args";
      for (int i = 0; i < 15; ++i) out << " " << static_cast<int16_t>(qon::LoadLE16(payload + 2 + 2 * i));
      out << " camera " << qon::LoadLE16(payload + 32);
      break;
    case vrask::kMsgInventoryOrVerbsChanged:
      break;
    default:
      for (int i = 0; i < 6; ++i) out << " " << static_cast<int32_t>(qon::LoadLE32(payload + 4 * i));
      break;
  }
  out << "\n";
}

}  // namespace

bool ParseRunnerArguments(int argc, const char* const* argv, RunnerOptions* options, std::string* error) {
  bool haveFolder = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
      if (!next(&value) || !parseInt(value, &number) || number < 0) {
        if (error->empty()) *error = arg + " needs a number, not '" + value + "'";
        return false;
      }
      (arg == "--frames" ? options->frames : arg == "--ticks" ? options->ticksPerFrame : options->heapKb) = number;
    } else if (arg == "--vars") {
      if (!next(&value) || !parseList(value, &options->variables)) {
        if (error->empty()) *error = "--vars needs a list of numbers, not '" + value + "'";
        return false;
      }
    } else if (arg == "--key" || arg == "--click" || arg == "--gate") {
      Injection injection;
      std::vector<int> values;
      if (!next(&value) || !parseAt(value, &injection.frame, &values)) {
        if (error->empty()) *error = arg + " needs FRAME:VALUES, not '" + value + "'";
        return false;
      }
      const size_t wanted = arg == "--click" ? 2 : 1;
      if (values.size() != wanted && !(arg == "--click" && values.size() == 3)) {
        *error = arg + " has the wrong number of values in '" + value + "'";
        return false;
      }
      injection.kind = arg == "--key" ? Injection::kKey : arg == "--click" ? Injection::kClick : Injection::kGate;
      injection.a = values[0];
      if (values.size() > 1) injection.b = values[1];
      if (values.size() > 2) injection.c = values[2];
      options->injections.push_back(injection);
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

int RunVrask(const RunnerOptions& options, std::ostream& out) {
  std::error_code failed;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(options.dataFolder, failed);
  if (failed) {
    out << "cannot enter data folder " << options.dataFolder << "\n";
    return 1;
  }
  vrask::resetWholeEngine();
  // The shell's timer and the audio client, headless: the sound timer is
  // stepped by the frame time and every audio-client call is printed.
  HeadlessClassicShell shell;
  RunnerAudio audio;
  SetClassicHostServices({&shell, nullptr, &audio});
  SoundTimerPump soundTimer(&shell);
  std::vector<int> soundStatus;
  int result = 0;
  {
    vrask::VraskJobDriver driver;
    if (!driver.Start(options.heapKb)) {
      out << "cannot start the engine job\n";
      result = 1;
    }
    uint32_t lastPass = 0;
    for (int frame = 1; result == 0 && frame <= options.frames && !driver.Finished(); ++frame) {
      for (const Injection& injection : options.injections) {
        if (injection.frame != frame) continue;
        switch (injection.kind) {
          case Injection::kKey: vrask::hostPostKey(injection.a); break;
          case Injection::kClick:
            vrask::hostSetMousePos(injection.a, injection.b);
            vrask::vraskState().host.latchedButtons |= injection.c;
            break;
          case Injection::kGate: vrask::vraskState().host.runGate = static_cast<int8_t>(injection.a); break;
        }
      }
      driver.Frame(options.ticksPerFrame);
      soundTimer.Frame(options.ticksPerFrame);
      Printer printer{&out, frame};
      vrask::ClassicMessageRing::Drain(printMessage, &printer);
      for (const std::string& line : audio.client.lines) out << "frame " << frame << " audio " << line << "\n";
      audio.client.lines.clear();
      if (!driver.Finished()) {
        for (const std::string& line : soundStatusChanges(&soundStatus)) out << "frame " << frame << " " << line << "\n";
      }
      const uint32_t passes = vrask::scriptState().passCount;
      if (passes != lastPass && !driver.Finished()) {
        lastPass = passes;
        out << "frame " << frame << " pass " << passes;
        for (int variable : options.variables) out << " v" << variable << "=" << vrask::readVariable(variable);
        out << "\n";
      }
    }
    if (!driver.Finished()) driver.Stop();
    const vrask::EngineExit& exit = vrask::lastEngineExit();
    if (exit.fatal) {
      out << exit.message << "\n";
      result = 1;
    }
  }
  vrask::ClassicMessageRing::DestroyAll();
  vrask::ClassicCommandRing::Destroy();
  vrask::resetWholeEngine();
  SetClassicHostServices({});
  std::filesystem::current_path(previous, failed);
  return result;
}

}  // namespace vrask_runner
