// Feeds arbitrary bytes to the savegame check that runs before every load.
// Each input is checked as it is, and again with its checksum made right (so
// that the fuzzer reaches the chunks behind it). The check must answer for
// every input without reading outside it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/savegame_format.h"
#include "classic/engine/savegame_validation.h"
#include "classic/engine/vrask_state.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace {

// The limits of a small built game (the engine tests' source), made once.
const vrask::SaveLimits& limits() {
  static vrask::SaveLimits made = [] {
    char pattern[] = "/tmp/zem_save_fuzz_XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    std::filesystem::current_path(pattern);
    std::string error;
    if (!classic_builder::WriteClassicData(classic_asm::BuildScriptData("script 1 room=1\n  end_script\nend\n"), ".",
                                           &error)) {
      std::abort();
    }
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    vrask::SaveLimits result;
    vrask::runEngineJob([&] {
      vrask::openBuiltData(256);
      result = vrask::savegameLimits();
    });
    return result;
  }();
  return made;
}

void check(const uint8_t* data, size_t size) {
  vrask::SaveLayout layout;
  char message[160];
  vrask::validateSaveStream(data, static_cast<uint32_t>(size), limits(), &layout, message, sizeof(message));
  vrask::checkSaveStreamIntegrity(data, static_cast<uint32_t>(size), message, sizeof(message));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(data, size);
  // With the checksum that the VARS length places (when it fits) made right.
  if (size >= 18) {
    std::vector<uint8_t> fixed(data, data + size);
    const uint64_t varsEnd = 8 + static_cast<uint64_t>(qon::LoadBE32(fixed.data() + 12));
    const uint32_t saveLength = qon::LoadBE32(fixed.data() + 4);
    if (varsEnd >= 20 && varsEnd <= size && saveLength <= size) {
      const uint32_t at = static_cast<uint32_t>(varsEnd - 4);
      qon::StoreLE32(fixed.data() + at, vrask::saveStreamChecksum(fixed.data(), saveLength, at));
      check(fixed.data(), fixed.size());
    }
  }
  return 0;
}
