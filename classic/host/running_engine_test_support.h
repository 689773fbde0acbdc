#pragma once
// Test support: the whole engine running as its job on built data, as the
// game shell runs it, with save-slot buffers held here and a way to run code
// on the engine job at a pass's own wait (where the host's commands run).
// Header-only; only tests include it.

#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "classic/engine/main_loop.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "tools/classic/classic_test_data.h"

namespace vrask::test_support {

// Save-slot buffers by slot; a slot gets its buffer when a size is set.
class SaveSlots {
 public:
  static std::map<int, std::vector<char>>& buffers() {
    static std::map<int, std::vector<char>> slots;
    return slots;
  }
  static void SetSize(int slot, size_t size, char fill = 0) { buffers()[slot].assign(size, fill); }
  static bool Callback(int slot, char** buffer, uint32_t* size) {
    auto found = buffers().find(slot);
    if (found == buffers().end() || found->second.empty()) return false;
    *buffer = found->second.data();
    *size = static_cast<uint32_t>(found->second.size());
    return true;
  }
};

inline constexpr int kDoNothingCommand = 99;   // a code the engine ignores; only its callback runs

class RunningEngine {
 public:
  explicit RunningEngine(const classic_builder::ClassicData& data, int heapKb = 512) {
    resetWholeEngine();
    folder_.Write(data);
    ClassicFrameSnapshot::Create();
    ClassicFileShim::SetSaveStreamCallbacks(&SaveSlots::Callback, nullptr);
    started_ = driver_.Start(heapKb);
  }
  ~RunningEngine() {
    driver_.Stop();
    ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
    ClassicFrameSnapshot::DestroyAll();
    SaveSlots::buffers().clear();
    resetWholeEngine();
  }
  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;

  bool started() const { return started_ && !driver_.Finished(); }
  bool finished() const { return driver_.Finished(); }
  void Stop() { driver_.Stop(); }       // the quit flag, then frames until the job ends
  // Timer ticks per frame (4 = 1/60 s). With 0 no time passes: the engine
  // stays at one pass's wait, where the host's commands still run.
  void SetTicksPerFrame(int ticks) { ticks_ = ticks; }
  void Frames(int n) {
    for (int i = 0; i < n && !driver_.Finished(); ++i) driver_.Frame(ticks_);
  }
  // Runs fn on the engine job at a pass's own wait (not inside a nested wait
  // such as a transition step); false when fn did not run and return within 60 frames.
  bool OnEngine(const std::function<void()>& fn) {
    pending() = fn;
    ran() = false;
    returned() = false;
    int frames = 0;
    for (int i = 0; i < 60 && !ran() && !driver_.Finished() && frames < 200; ++i) {
      posted() = true;
      ClassicCommandRing::Post(kDoNothingCommand, 0, [](int, int) {
        posted() = false;
        if (!vraskState().host.passWait) return;  // a nested wait: try again at the next frame
        ran() = true;
        pending()();
        returned() = true;
      });
      while (posted() && !driver_.Finished() && !ran() && frames++ < 200) driver_.Frame(ticks_);
    }
    // fn may wait itself (a message box waiting for a key): it counts only once it has returned.
    while (ran() && !returned() && !driver_.Finished() && frames++ < 200) driver_.Frame(ticks_);
    return returned();
  }
  // Posts a command and frames until its callback ran (the callback follows the command).
  bool Command(int code, int value, const std::function<void()>& after = [] {}) {
    pending() = after;
    ran() = false;
    ClassicCommandRing::Post(code, value, [](int, int) {
      ran() = true;
      pending()();
    });
    for (int i = 0; i < 20 && !ran() && !driver_.Finished(); ++i) driver_.Frame(ticks_);
    return ran();
  }
  const std::string& folder() const { return folder_.path(); }

 private:
  static std::function<void()>& pending() {
    static std::function<void()> fn;
    return fn;
  }
  static bool& ran() {
    static bool value = false;
    return value;
  }
  static bool& returned() {
    static bool value = false;
    return value;
  }
  static bool& posted() {
    static bool value = false;
    return value;
  }

  classic_builder::ScopedDataFolder folder_;
  VraskJobDriver driver_;
  bool started_ = false;
  int ticks_ = 4;
};

}  // namespace vrask::test_support
