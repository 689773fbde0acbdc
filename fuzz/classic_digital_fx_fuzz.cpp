// Feeds arbitrary bytes to the engine as its digital-effects file
// ("classic/monster.sou") and loads effects from it the way a savegame's
// resource list does: at the offsets its "MSOU" table names when it has one,
// else at offsets read from the input, then each again (the young-again path)
// and once more after freeing every other one. An effect the engine keeps must
// be the file's record at its offset, byte for byte; one that does not fit the
// file or its size limit must leave no slot behind. Every input ends in a clean
// return or a fatal engine exit (a full slot table).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_io.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/sound/engine_sound_state.h"
#include "classic/sound/sound_format.h"
#include "classic/sound/sound_ops.h"
#include "classic/sound/sound_system.h"
#include "runtime/byte_order.h"

namespace {

namespace sf = vrask::sound_format;

constexpr uint32_t kMostOffsets = 240;  // past the 199 slots: the full table's fatal exit is reached too

void enterScratchFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/zem_digital_fx_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  std::filesystem::current_path(pattern);
  std::filesystem::create_directories("classic");
  // bail_out prints every fatal text; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

std::vector<uint32_t> offsetsOf(const uint8_t* data, size_t size) {
  std::vector<uint32_t> offsets;
  if (size >= 8 && qon::LoadBE32(data) == sf::kTagMSOU) {
    const uint64_t count = qon::LoadLE32(data + 4);
    for (uint64_t i = 0; i < count && 8 + 4 * i + 4 <= size && offsets.size() < kMostOffsets; ++i) {
      offsets.push_back(qon::LoadLE32(data + 8 + 4 * i));
    }
  } else {
    for (size_t at = 0; at + 4 <= size && offsets.size() < 16; at += 9) offsets.push_back(qon::LoadLE32(data + at));
    offsets.push_back(0);
  }
  return offsets;
}

// The slot that holds the effect at this offset now, or 0.
int slotOf(uint32_t offset) {
  for (int slot = 1; slot < vrask::kDigitalFxSlots; ++slot) {
    if (vrask::digitalFxOffset(slot) == offset && vrask::isGlobLoaded(vrask::kResDigitalFx, slot)) return slot;
  }
  return 0;
}

// What the engine kept for an offset is the file's record there, whole.
void checkLoaded(const uint8_t* file, size_t size, uint32_t offset) {
  const int slot = slotOf(offset);
  const bool fits = offset <= size && size - offset >= sf::kEffectSamples;
  const uint32_t length = fits ? (file[offset + 27] | file[offset + 28] << 8 | file[offset + 29] << 16) : 0;
  const uint64_t bytes = uint64_t{length} + sf::kEffectSamples;
  const bool loadable = fits && bytes <= vrask::kDigitalFxSizeLimit && offset + bytes <= size;
  if (slot == 0) {
    if (loadable) std::abort();
    return;
  }
  if (!loadable || vrask::getGlobSize(vrask::kResDigitalFx, slot) < bytes) std::abort();
  if (std::memcmp(vrask::getGlob(vrask::kResDigitalFx, slot), file + offset, bytes) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  enterScratchFolder();
  {
    std::ofstream file(sf::kDigitalSoundFileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::vector<uint32_t> offsets = offsetsOf(data, size);
  vrask::resetSoundSystem();
  vrask::resetVraskState();
  vrask::runEngineJob([&] {
    vrask::initHeap(1024);
    vrask::registerResourceType(vrask::kResDigitalFx, vrask::format::kTagNONE, vrask::kDigitalFxSlots, "digital_fx",
                                true);
    vrask::openDigitalSoundFile();
    if (vrask::digitalSoundFileSize() != size) std::abort();
    for (uint32_t offset : offsets) {
      vrask::loadDigitalSoundFx(offset);
      checkLoaded(data, size, offset);
    }
    for (uint32_t offset : offsets) {
      vrask::loadDigitalSoundFx(offset);
      checkLoaded(data, size, offset);
    }
    for (int slot = 1; slot < vrask::kDigitalFxSlots; slot += 2) {
      if (vrask::isGlobLoaded(vrask::kResDigitalFx, slot)) vrask::freeGlob(vrask::kResDigitalFx, slot);
    }
    for (uint32_t offset : offsets) {
      vrask::loadDigitalSoundFx(offset);
      checkLoaded(data, size, offset);
    }
  });
  vrask::closeAllEngineHandles();
  vrask::resetVraskState();
  vrask::resetSoundSystem();
  return 0;
}
