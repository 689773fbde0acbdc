#pragma once
// Test support for the Zindle interpreter: games built by the Zindle builder
// and assembler from text, written scrambled into a fresh working folder, and
// the interpreter run as the game shell runs it (its job on its own fiber
// manager, ticks before every pass). Header-only; only tests include it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_message_ring.h"
#include "tools/zindle/zindle_assembler.h"
#include "tools/zindle/zindle_data_builder.h"
#include "tools/zindle/zindle_source.h"
#include "zindle/data_heap.h"
#include "zindle/fatal_error.h"
#include "zindle/host_interface.h"
#include "zindle/zindle_state.h"

namespace zindle_test {

// Scripts 163 and 164 as the frame expects them around a save or load: 163
// begins a cut-scene (which remembers the room), 164 saves or loads.
inline const char* kSaveScripts = R"(
script 163 file=1
  begin-cutscene
  end-script
end
script 164 file=1
  save-or-load v250, 0
  end-script
end
)";

// One room of 320 x 128 pixels in colour 1 over a floor of colour 6, a walk
// box over the floor and 200 objects.
inline const char* kOneRoomSource = R"(objects 200
room 1 width=320 disk=1
paint 1 fill=1
paint 1 rect=0,96,320,32 colour=6
box 1 0 top=48 bottom=63 top-left=0 top-right=39 bottom-left=0 bottom-right=39
)";

// Builds data, failing loudly when the builder or assembler refuses it.
inline zindle_builder::ZindleData BuildGame(const std::string& source, const std::string& scripts) {
  zindle_builder::ZindleSource parsed;
  zindle_builder::ZindleData data;
  std::vector<zindle_asm::AssembledUnit> units;
  std::string error;
  if (!zindle_builder::ParseZindleSource(source, "", &parsed, &error) ||
      !zindle_asm::AssembleUnits(scripts, &units, &error) || !zindle_asm::AddUnitsToSource(units, &parsed, &error) ||
      !zindle_builder::BuildZindleData(parsed, &data, &error)) {
    std::fprintf(stderr, "test game refused: %s\n", error.c_str());
    std::abort();
  }
  return data;
}

// A fresh folder made the working folder for the lifetime of the object.
class ScopedFolder {
 public:
  ScopedFolder() {
    char pattern[] = "/tmp/zem_zindle_XXXXXX";
    folder_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~ScopedFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;

  void Write(const zindle_builder::ZindleData& data) {
    std::string error;
    if (!zindle_builder::WriteZindleData(data, folder_, &error)) std::abort();
  }
  // Writes plain bytes, scrambled with the data key, as zindle/NN.lfl.
  void WriteScrambled(int file, std::vector<uint8_t> bytes) {
    zindle_builder::ZindleData data;
    data.files[file] = std::move(bytes);
    Write(data);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
  std::filesystem::path previous_;
};

// Collects the interpreter's debug lines.
inline std::vector<std::string>& DebugLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void KeepDebugLine(const char* text) { DebugLines().push_back(text); }
inline bool AnyDebugLineHas(const std::string& part) {
  for (const std::string& line : DebugLines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// The interpreter running on built data, as the shell runs it.
class RunningZindle {
 public:
  explicit RunningZindle(const zindle_builder::ZindleData& data) {
    zindle::ZindleResetRecord();
    DebugLines().clear();
    zindle::ZindleCreateState().host.debugLine = &KeepDebugLine;
    folder_.Write(data);
    vrask::ClassicMessageRing::CreateAll();
    zindle::ZindleStart();
  }
  ~RunningZindle() {
    if (zindle::ZindleIsRunning()) zindle::ZindleStop();
    vrask::ClassicMessageRing::DestroyAll();
    zindle::zs().host.debugLine = nullptr;
    zindle::ZindleResetRecord();
  }
  RunningZindle(const RunningZindle&) = delete;
  RunningZindle& operator=(const RunningZindle&) = delete;

  // One host frame: `ticks` calls of the tick function, then one pass.
  bool Pass(int ticks) {
    const zindle::ZindleTimerHooks hooks = zindle::ZindleGetTimerHooks();
    for (int i = 0; i < ticks && hooks.callback; ++i) hooks.callback();
    return zindle::ZindleStepAndCopyFrame(record_.get());
  }
  // Passes fed as the shell feeds them: 4 x max(4, variable 25) ticks each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      const int speed = zindle::zs().scripts.vars[25] > 4 ? zindle::zs().scripts.vars[25] : 4;
      if (!Pass(4 * speed)) return;
    }
  }
  uint16_t Var(int n) const { return zindle::zs().scripts.vars[n]; }
  const zindle::ZindleFrameRecord& Record() const { return *record_; }
  ScopedFolder& Folder() { return folder_; }

 private:
  ScopedFolder folder_;
  std::unique_ptr<zindle::ZindleFrameRecord> record_ = std::make_unique<zindle::ZindleFrameRecord>();
};

// Runs fn inside the interpreter's guard on a fresh record with the data
// written and the index read (no script runs); true when no fatal error left it.
inline bool RunOnData(const zindle_builder::ZindleData& data, const std::function<void()>& fn) {
  ScopedFolder folder;
  folder.Write(data);
  zindle::ZindleResetRecord();
  DebugLines().clear();
  zindle::ZindleCreateState().host.debugLine = &KeepDebugLine;
  return zindle::ZindleRunGuarded(fn);
}

}  // namespace zindle_test

namespace zindle_test {

// The interpreter's reset on data already written, without starting script 1:
// for tests that drive its pieces directly (inside ZindleRunGuarded).
inline void PrepareWithoutScripts() {
  zindle::ZindleState& s = zindle::ZindleCreateState();
  zindle::ZindleHeapInit(0);
  s.tables = zindle::ResourceTables{};
  for (uint8_t& age : s.tables.roomAge) age = 1;
  zindle::ZindleResetState();
}

}  // namespace zindle_test
