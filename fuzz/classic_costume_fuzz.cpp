// Feeds arbitrary bytes to the classic engine's costume code as costume 1 of
// actor 1: the first five bytes choose the actor's scale, facing, a frame, the
// number of animation passes and the masks (bits 0-2 the actor's z-plane, of
// which the room has three; bit 3 a text mask over the screen; bits 4-7 the
// mask bytes' pattern), the rest is the costume data. Animations start, limbs
// step and the limbs are drawn into a main screen behind those masks; every
// input must end in a clean return or a fatal engine exit: never a crash, a
// hang or a read outside the costume.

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
#include "classic/graphics/strip_codecs.h"
#include "classic/graphics/virtual_screens.h"
#include "runtime/byte_order.h"

namespace {

void quietFatalTexts() {
  static bool done = false;
  if (done) return;
  done = true;
  // bail_out prints every fatal text; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

constexpr int kRoomHeight = 144;
constexpr int kRoomPlanes = 3;  // z-planes 1-3 besides plane 0, the text mask

// A main screen over the room's rows and the mask planes of buffer 9, their
// bytes set to a pattern so that some pixels of each limb are hidden.
void setUpMasks(int masks) {
  vrask::vraskState().room.height = kRoomHeight;
  vrask::initVirtualScreens(16, 16 + kRoomHeight);
  const uint32_t planeBytes = kRoomHeight * vrask::kMaskPitch + vrask::kMaskWrapBytes;
  const uint32_t bytes = planeBytes * (kRoomPlanes + 1);
  uint8_t* planes = vrask::allocGlob(vrask::kResBuffer, vrask::kZPlaneBuffer, static_cast<int32_t>(bytes));
  const uint8_t pattern = static_cast<uint8_t>((masks >> 4) * 0x11);
  for (uint32_t i = 0; i < bytes; ++i) planes[i] = static_cast<uint8_t>(i % 3 == 0 ? pattern : ~pattern);
  vrask::VirtualScreenState& screens = vrask::virtualScreens();
  screens.textMaskActive = (masks & 8) != 0;
  screens.textLeft = 0;
  screens.textTop = 0;
  screens.textRight = 319;
  screens.textBottom = kRoomHeight;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 65000) return 0;
  quietFatalTexts();
  const int scale = data[0];
  const int facing = data[1] & 3;
  const int frame = data[2];
  const int passes = data[3] & 15;
  const int masks = data[4];
  const uint8_t* costume = data + 5;
  const size_t costumeSize = size - 5;
  vrask::resetVraskState();
  vrask::resetActorTable();
  vrask::runEngineJob([&] {
    vrask::initHeap(256);
    vrask::registerResourceType(vrask::kResCostume, vrask::format::kTagCOST, 4, "costume", false);
    vrask::registerResourceType(vrask::kResBuffer, vrask::format::kTagNONE, 10, "buffer", false);
    setUpMasks(masks);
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
    setup.zPlane = masks & 7;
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
