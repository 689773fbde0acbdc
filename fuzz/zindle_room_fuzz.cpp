// Feeds arbitrary bytes to the Zindle interpreter as a room record: its
// header, object records, column decoders, the 40 visible columns, the
// objects' pictures and masks and the hit test. Every input must end in a
// drawn view or fatal error 14: never a crash or a read outside the room.

#include <cstdint>

#include "fuzz/zindle_fuzz_support.h"
#include "zindle/camera.h"
#include "zindle/objects.h"
#include "zindle/room_view.h"
#include "zindle/rooms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  zindle_fuzz::FreshInterpreter();
  if (!zindle_fuzz::PlaceRoom(data, size)) return 0;
  zindle::ZindleRunGuarded([] {
    zindle::ZindleState& s = zindle::zs();
    zindle::ZindleParseRoomHeader();
    zindle::ZindleParseRoomObjects();
    zindle::ZindleIndexStrips();
    for (uint8_t& flags : s.room.objectFlags) flags = 0x8F;  // every object shown and in its room
    zindle::ZindleRefreshObjectFlags();
    s.view.centre = 255;
    zindle::ZindleClampCamera();
    s.view.previousCentre = zindle::kForceRedraw;
    zindle::ZindleRedrawColumns();
    zindle::ZindleBlitView();
    for (int i = 1; i <= s.room.objectCount; ++i) zindle::ZindleObjectWalkPos(i);
    zindle::ZindleObjectAt(s.view.first + 3, 40);
    uint8_t name[64];
    if (s.room.objectCount > 0) zindle::ZindleObjectName(s.room.objects[1].number, name, sizeof(name));
  });
  return 0;
}
