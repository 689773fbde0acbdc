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

std::vector<char>& slotBuffer() {
  static std::vector<char> buffer;
  return buffer;
}

bool slot(int number, char** buffer, uint32_t* size) {
  if (number != 3 || slotBuffer().empty()) return false;
  *buffer = slotBuffer().data();
  *size = static_cast<uint32_t>(slotBuffer().size());
  return true;
}

bool g_done = false;

// The built game in a scratch folder, written once.
void enterGameFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/zem_load_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  std::string error;
  const char scripts[] =
      "script 1 room=1\n  push 1\n  set v19\n  push 1\n  load_room\nloop:\n  inc v80\n  break\n  jmp loop\nend\n";
  if (!classic_builder::WriteClassicData(classic_asm::BuildScriptData(scripts), ".", &error)) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace

// Each input gets a fresh engine: three passes into the game, the load, then
// the job is stopped (nothing of the engine outlives the input).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enterGameFolder();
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
  vrask::resetWholeEngine();
  vrask::ClassicFrameSnapshot::Reset();
  ClassicFileShim::SetSaveStreamCallbacks(slot, nullptr);
  {
    vrask::VraskJobDriver driver;
    if (!driver.Start(512)) std::abort();
    for (int i = 0; i < 3; ++i) driver.Frame(4);
    g_done = false;
    vrask::ClassicCommandRing::Post(vrask::kCmdLoadGame, 3, [](int, int) { g_done = true; });
    for (int i = 0; i < 50 && !g_done && !driver.Finished(); ++i) {
      // A warning shown by the load (e.g. a sound block it cannot use) waits for a key.
      vrask::hostPostKey('z');
      driver.Frame(4);
    }
    vrask::hostPostKey(0);
    driver.Stop();
  }
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
  vrask::ClassicFrameSnapshot::DestroyAll();
  vrask::resetWholeEngine();
  return 0;
}
