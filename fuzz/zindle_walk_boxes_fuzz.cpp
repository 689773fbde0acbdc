// Feeds arbitrary bytes to the Zindle interpreter's walk-box code as a room's
// box table (count, boxes, row starts, matrix) behind a room header; the first
// four bytes choose the point to fit and the boxes to connect. Every input must
// end in an answer or fatal error 14: never a crash, a hang or a read outside.

#include <cstdint>
#include <vector>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/walk_boxes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 4096) return 0;
  zindle_fuzz::FreshInterpreter();
  // A header of 28 bytes with no objects; the boxes follow at offset 28.
  std::vector<uint8_t> room(28, 0);
  room[4] = 0x40;  // 320 pixels
  room[5] = 0x01;
  room[6] = 128;
  room[21] = 28;
  room.insert(room.end(), data + 4, data + size);
  if (!zindle_fuzz::PlaceRoom(room.data(), room.size())) return 0;
  zindle::zs().room.boxes = 28;
  const int x = data[0], y = data[1], from = data[2] & 31, to = data[3] & 31;
  zindle::ZindleRunGuarded([&] {
    const zindle::BoxPoint p = zindle::ZindleFitToBoxes(x, y, 1);
    zindle::ZindleNextBox(from, to);
    uint8_t nx = 0, ny = 0;
    zindle::ZindleBoxDistance(p.box, x, y, &nx, &ny);
    zindle::ZindleBoxStopsWalk(to, 1);
  });
  return 0;
}
