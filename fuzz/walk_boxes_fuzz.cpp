// Feeds arbitrary bytes to the classic engine's walk-box code as a room's boxes
// block and box matrix: the first two bytes say how many of the rest form the
// boxes block, the remainder is the matrix, and the last bytes choose the
// queried points. Every input must end in a clean return or a fatal engine
// exit: never a crash, a hang or an access outside the blocks.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/walk_boxes.h"
#include "runtime/byte_order.h"

namespace {

void quietFatalTexts() {
  static bool done = false;
  if (done) return;
  done = true;
  // bail_out prints every fatal text; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

void place(int number, const uint8_t* bytes, size_t size) {
  uint8_t* block = vrask::allocGlob(vrask::kResBoxes, number, static_cast<int32_t>(size));
  if (size) std::memcpy(block, bytes, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > 100000) return 0;
  quietFatalTexts();
  const size_t boxesSize = std::min<size_t>(qon::LoadLE16(data), size - 6);
  const uint8_t* boxes = data + 2;
  const uint8_t* matrix = boxes + boxesSize;
  const size_t matrixSize = size - 6 - boxesSize;
  const int x = static_cast<int16_t>(qon::LoadLE16(data + size - 4));
  const int y = static_cast<int16_t>(qon::LoadLE16(data + size - 2));
  vrask::resetVraskState();
  vrask::resetActorTable();
  vrask::runEngineJob([&] {
    vrask::initHeap(256);
    vrask::registerResourceType(vrask::kResBoxes, vrask::format::kTagNONE, 10, "boxes", false);
    place(2, boxes, boxesSize);
    if (matrixSize) place(1, matrix, matrixSize);
    const int count = vrask::getBoxCount();
    for (int from = 0; from < count; ++from) {
      vrask::getBoxCorners(from);
      vrask::checkXYInBoxBounds(from, x, y);
      vrask::getClosestPtOnBox(from, x, y);
      for (int to = 0; to < count; ++to) vrask::getNextBox(from, to);
    }
    vrask::actorRecord(1).x = x;
    vrask::actorRecord(1).y = y;
    if (count > 2) {
      vrask::BoxPoint leg;
      vrask::findPathTowards(1, 1, 2, 2, y, x, &leg);
    }
    vrask::buildBoxMatrix();
    for (int from = 0; from < count; ++from) vrask::getNextBox(from, count - 1 - from);
    vrask::adjustXYToBeInBox(1, x, y);  // last: an actor's class check needs object tables
  });
  vrask::resetVraskState();
  return 0;
}
