// Loads arbitrary bytes as a savegame into a running engine, the way the load
// command does, with the version word and checksum made right so that the
// fuzzer gets past them. A load either refuses (the game goes on untouched) or
// puts its state in place; the engine must never crash, hang or read outside
// its data. A fatal engine error ends the job; the next input starts a new one.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "classic/engine/main_loop.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_ops.h"
#include "classic/engine/savegame_validation.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "classic/host/vrask_job_driver.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace {

// Kept to the end of the process: the job, stopped at exit, may still read it.
std::vector<char>& slotBuffer() {
  static std::vector<char>* buffer = new std::vector<char>;
  return *buffer;
}

bool slot(int number, char** buffer, uint32_t* size) {
  if (number != 3 || slotBuffer().empty()) return false;
  *buffer = slotBuffer().data();
  *size = static_cast<uint32_t>(slotBuffer().size());
  return true;
}

bool g_done = false;

struct Game;
Game& game();

struct Game {
  std::unique_ptr<vrask::VraskJobDriver> driver;

  void Start() {
    vrask::resetWholeEngine();
    vrask::ClassicFrameSnapshot::Reset();
    ClassicFileShim::SetSaveStreamCallbacks(slot, nullptr);
    driver = std::make_unique<vrask::VraskJobDriver>();
    if (!driver->Start(512)) std::abort();
    // The job ends before the engine's state does at exit (that state was
    // made just now, so this handler runs before its destructor).
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit([] { game().driver.reset(); });
    }
    for (int i = 0; i < 3; ++i) driver->Frame(4);
  }
  bool Running() const { return driver && !driver->Finished(); }
};

// Kept to the end of the process: the engine job must not be stopped by
// static destructors after the engine's own state is gone.
Game& game() {
  static Game* g = [] {
    char pattern[] = "/tmp/zem_load_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    std::filesystem::current_path(pattern);
    std::string error;
    const char scripts[] =
        "script 1 room=1\n  push 1\n  set v19\n  push 1\n  load_room\nloop:\n  inc v80\n  break\n  jmp loop\nend\n";
    if (!classic_builder::WriteClassicData(classic_asm::BuildScriptData(scripts), ".", &error)) std::abort();
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return new Game;
  }();
  return *g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& g = game();
  if (!g.Running()) g.Start();
  std::vector<uint8_t> stream(data, data + size);
  // The version word this game writes, and the checksum the VARS length places.
  if (stream.size() >= 20) {
    qon::StoreLE16(stream.data() + 16, vrask::savefmt::kLayoutVersion);
    const uint64_t varsEnd = 8 + static_cast<uint64_t>(qon::LoadBE32(stream.data() + 12));
    const uint32_t saveLength = qon::LoadBE32(stream.data() + 4);
    if (varsEnd >= 22 && varsEnd <= stream.size() && saveLength <= stream.size()) {
      const uint32_t at = static_cast<uint32_t>(varsEnd - 4);
      qon::StoreLE32(stream.data() + at, vrask::saveStreamChecksum(stream.data(), saveLength, at));
    }
  }
  slotBuffer().assign(stream.begin(), stream.end());
  if (slotBuffer().empty()) slotBuffer().push_back(0);
  g_done = false;
  vrask::ClassicCommandRing::Post(vrask::kCmdLoadGame, 3, [](int, int) { g_done = true; });
  for (int i = 0; i < 50 && !g_done && g.Running(); ++i) {
    // A warning shown by the load (e.g. a sound block it cannot use) waits for a key.
    vrask::hostPostKey('z');
    g.driver->Frame(4);
  }
  vrask::hostPostKey(0);
  return 0;
}
