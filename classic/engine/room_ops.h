#pragma once
// Room entry points: the current room's resource number and size, and the
// room change. Until the room part is built, a room change loads the room,
// stops the old room's scripts, reads the local script table and runs the
// room's exit and entry code; objects, boxes, palettes and announcements to
// the host come with that part.

namespace vrask {

int resourceRoom();                 // the room resource that holds the current room (room map applied)
int roomWidthPixels();
void startScene(int room, int actor, int object);
void stopRoomScripts();

}  // namespace vrask
