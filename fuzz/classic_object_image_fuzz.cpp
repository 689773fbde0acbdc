// Feeds arbitrary bytes to the classic engine's object-image and glyph code.
// The first byte chooses the object's state and the draw mode, the second its
// strip and the text x; the rest is used twice: as the object's "OBIM" block
// inside room 1 and as charset 1, whose every character is then drawn. Every
// input must end in a clean return or a fatal engine exit: never a crash, a
// hang or a read outside the room or the charset.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/engine_tables.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/glyphs.h"
#include "classic/graphics/object_images.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65000) return 0;
  quietFatalTexts();
  const int state = data[0] & 15;
  const int mode = (data[0] >> 4) % 3;
  const int strip = data[1] % 48;
  const uint8_t* bytes = data + 2;
  const size_t length = size - 2;
  namespace fmt = vrask::format;
  vrask::resetVraskState();
  vrask::runEngineJob([&] {
    vrask::initHeap(512);
    vrask::registerResourceType(vrask::kResRoom, fmt::kTagROOM, 4, "room", true);
    vrask::registerResourceType(vrask::kResBuffer, fmt::kTagNONE, 10, "buffer", false);
    vrask::registerResourceType(vrask::kResCharset, fmt::kTagNONE, 3, "charset", false);
    uint16_t* maxs = vrask::vraskState().data.maxs;
    maxs[fmt::kMaxsVariables] = 100;
    maxs[fmt::kMaxsBitVariables] = 64;
    maxs[fmt::kMaxsRoomObjects] = 4;
    maxs[fmt::kMaxsArrays] = 4;
    maxs[fmt::kMaxsVerbs] = 4;
    maxs[fmt::kMaxsInventory] = 4;
    maxs[fmt::kMaxsGlobalObjects] = 20;
    vrask::allocEngineTables();
    vrask::VraskState& v = vrask::vraskState();
    v.currentRoom = 1;
    v.room.resourceRoom = 1;
    v.room.widthPixels = 640;
    v.room.height = 144;
    v.room.objectCount = 1;
    uint8_t* room = vrask::allocGlob(vrask::kResRoom, 1, static_cast<int32_t>(length + 8));
    std::memcpy(room, "ROOM", 4);
    qon::StoreBE32(room + 4, static_cast<uint32_t>(length + 8));
    if (length) std::memcpy(room + 8, bytes, length);
    uint8_t* charset = vrask::allocGlob(vrask::kResCharset, 1, static_cast<int32_t>(length + 1));
    if (length) std::memcpy(charset, bytes, length);
    uint8_t* entry = vrask::roomObjectEntry(1);
    qon::StoreLE32(entry, 8);
    qon::StoreLE16(entry + 8, 10);
    qon::StoreLE16(entry + 10, static_cast<uint16_t>(strip));
    qon::StoreLE16(entry + 14, 4);
    qon::StoreLE16(entry + 16, 2);
    vrask::putOwner(10, 15);
    vrask::putState(10, state);
    vrask::initVirtualScreens(16, 144);
    vrask::setVisibleStrips(160 + 8 * (data[1] & 7));
    vrask::refreshObjectStates();
    vrask::drawRoomObjectImages(mode);
    vrask::queueObjectDraw(10, state);
    vrask::drawQueuedObjectImages();
    (void)vrask::findObjectAt(data[1], data[0]);
    vrask::GlyphText text;
    text.x = data[1];
    text.y = 100;
    for (int c = 0; c < 256; ++c) vrask::drawChar(text, c);
  });
  vrask::resetVraskState();
  return 0;
}
