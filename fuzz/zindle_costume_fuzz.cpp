// Feeds arbitrary bytes to the Zindle interpreter as a costume: an actor wears
// it in a plain room, takes its animations (standing, walking, talking and a
// turn) and is drawn for a few frames. Every input must end in drawn frames or
// fatal error 14 or 20: never a crash, a hang or a read outside the costume.

#include <cstdint>
#include <vector>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/actors.h"
#include "zindle/costumes.h"
#include "zindle/room_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  zindle_fuzz::FreshInterpreter();
  // A 320-pixel room of colour 1 without boxes: header, then runs and mask.
  std::vector<uint8_t> room(28, 0);
  room[4] = 0x40;
  room[5] = 0x01;
  room[6] = 128;
  room[10] = 28;  // colour runs at 28: 160 runs of 256 pixels
  for (int i = 0; i < 160; ++i) room.insert(room.end(), {0x01, 0x00});
  room[12] = static_cast<uint8_t>(room.size());
  room[13] = static_cast<uint8_t>(room.size() >> 8);
  for (int i = 0; i < 41; ++i) room.insert(room.end(), {0xFF, 0x00});  // mask: 41 x 127 zero bytes
  if (!zindle_fuzz::PlaceRoom(room.data(), room.size())) return 0;
  zindle::ZindleState& s = zindle::zs();
  if (!zindle_fuzz::PlaceBlock(&s.tables.costumes[1], zindle::kCostumeBlock, 1, data, size)) return 0;
  s.actors[1].costume = 1;
  s.actors[1].x = 20;
  s.actors[1].y = 40;
  s.actors[1].room = 1;
  zindle::ZindleRunGuarded([] {
    zindle::ZindleState& st = zindle::zs();
    zindle::ZindleAllocViewBuffer();
    zindle::ZindleActorEnters(1);
    const int slot = st.actors[1].slot;
    for (const int animation : {0, 5, 22, 249}) {
      zindle::ZindleSetAnimation(slot, animation);
      for (int frame = 0; frame < 3; ++frame) {
        st.actorSlots[slot].redraw = 1;
        zindle::ZindleRestoreUnderActors();
        zindle::ZindleDrawActors();
      }
    }
  });
  return 0;
}
