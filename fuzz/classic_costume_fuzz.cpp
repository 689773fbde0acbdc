// Feeds arbitrary bytes to the classic engine's costume code as costume 1 of
// actor 1: the first four bytes choose the actor's scale, facing, a frame and
// the number of animation passes, the rest is the costume data. Animations
// start, limbs step and the limbs are drawn; every input must end in a clean
// return or a fatal engine exit: never a crash, a hang or a read outside the
// costume.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/costume_drawing.h"
#include "runtime/byte_order.h"

namespace {

void quietFatalTexts() {
  static bool done = false;
  if (done) return;
  done = true;
  // bail_out prints every fatal text; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 65000) return 0;
  quietFatalTexts();
  const int scale = data[0];
  const int facing = data[1] & 3;
  const int frame = data[2];
  const int passes = data[3] & 15;
  const uint8_t* costume = data + 4;
  const size_t costumeSize = size - 4;
  vrask::resetVraskState();
  vrask::resetActorTable();
  vrask::runEngineJob([&] {
    vrask::initHeap(256);
    vrask::registerResourceType(vrask::kResCostume, vrask::format::kTagCOST, 4, "costume", false);
    uint8_t* block = vrask::allocGlob(vrask::kResCostume, 1, static_cast<int32_t>(costumeSize + 8));
    std::memcpy(block, "COST", 4);
    qon::StoreBE32(block + 4, static_cast<uint32_t>(costumeSize + 8));
    if (costumeSize) std::memcpy(block + 8, costume, costumeSize);
    vrask::ActorRecord& a = vrask::actorRecord(1);
    a.costume = 1;
    a.x = 160;
    a.y = 100;
    a.scaleX = a.scaleY = scale;
    a.ignoreBoxes = true;
    vrask::StartAnim(1, frame, facing);
    vrask::StartAnim(1, vrask::kTurnFrame, facing ^ 1);
    vrask::CostumeDrawSetup setup;
    setup.screenX = a.x;
    setup.screenY = a.y;
    vrask::setupCostumePalette(1, setup.palette);
    for (int pass = 0; pass <= passes; ++pass) {
      a.needRedraw = true;
      vrask::drawActorCostume(1, setup);
      vrask::animateActor(1);
    }
  });
  vrask::resetVraskState();
  return 0;
}
