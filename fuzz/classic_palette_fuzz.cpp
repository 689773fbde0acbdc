// Feeds arbitrary bytes to the classic palette code as the contents of a room
// block in memory: its "PALS" palettes (set, faded to, scaled, remapped) and
// its "CYCL" cycle records, whose colours are then stepped for a few passes at
// a slow and a fast game speed, through a fade as well. Every input must end in
// a clean return or a fatal engine exit: never a crash, a hang or an access
// outside the room.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/palette.h"
#include "runtime/byte_order.h"

namespace {

constexpr int kRoom = 1;
constexpr int kSpeedVariable = 19;  // one of the two variables cycleColors steps by

// Makes a room resource of the bytes (behind a ROOM header sized to fit) and
// records its "PALS" as the current room's palettes.
void loadRoom(const uint8_t* data, size_t size) {
  vrask::initHeap(512);
  vrask::registerResourceType(vrask::kResRoom, vrask::format::kTagROOM, 4, "room", false);
  vrask::registerResourceType(vrask::kResTemp, vrask::format::kTagNONE, 10, "temp", false);
  const uint32_t length = static_cast<uint32_t>(size + vrask::format::kBlockHeaderSize);
  uint8_t* room = vrask::allocGlob(vrask::kResRoom, kRoom, static_cast<int32_t>(length));
  qon::StoreLE32(room, vrask::format::kTagROOM);
  qon::StoreBE32(room + 4, length);
  if (size) std::memcpy(room + vrask::format::kBlockHeaderSize, data, size);
  vrask::VraskState& v = vrask::vraskState();
  // The game-speed variables the cycles step by live in the variable table
  // (freed with the engine's other tables by the state reset).
  v.data.maxs[vrask::format::kMaxsVariables] = 64;
  v.tables.variables = vrask::RMEM_alloc(vrask::format::VariableTableBytes(64));
  v.currentRoom = kRoom;
  v.room.resourceRoom = kRoom;
  const uint8_t* pals = vrask::findChunk(vrask::format::kTagPALS, room);
  v.room.palettes = pals ? static_cast<uint32_t>(pals - room) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = false;
  if (!quiet) {
    quiet = true;
    // bail_out prints every fatal text; keep the fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  }
  if (size > 200000) return 0;
  // Each step runs in an engine of its own: a fatal exit releases the tables.
  const auto steps = {
      +[] { vrask::setPalette(0); },
      +[] { vrask::setPalette(1); },
      +[] { vrask::setPaletteIntensity(0, 255, 200, 255, 40); },
      +[] { vrask::buildRemapTable(0, 255, 128, 300, 255); },
      +[] {
        vrask::startPaletteFade(1, 0, 256, 2);
        vrask::paletteFadeStep();
        vrask::paletteFadeStep();
      },
  };
  for (void (*step)() : steps) {
    vrask::resetVraskState();
    vrask::runEngineJob([&] {
      loadRoom(data, size);
      vrask::initCycles(vrask::findChunk(vrask::format::kTagCYCL, vrask::getGlob(vrask::kResRoom, kRoom)));
      step();
      // The cycles advance by the larger of two game-speed variables: a delta
      // of 1 reaches only the fastest cycles, the larger one turns every cycle.
      for (const int delta : {1, 0x3FFF, 0x7FFF}) {
        vrask::writeVariable(kSpeedVariable, delta);
        vrask::cycleColors();
        vrask::paletteFadeStep();
      }
      vrask::uploadPalette();
    });
  }
  vrask::resetVraskState();
  return 0;
}
