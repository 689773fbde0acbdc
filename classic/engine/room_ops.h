#pragma once
// The room change and the current room's header, objects and local scripts.
// A room change runs the old room's exit code as script 10001, loads the new
// room and runs its entry code as script 10002; the room variables 4, 22, 41,
// 54, 17 and 18 follow the room. The host hears of the change before the old
// room stops (message 4, with the pending screen effects) and again once the
// new room stands (a frame with the room-change flag).

namespace vrask {

inline constexpr int kExitCodeScript = 10001;
inline constexpr int kEntryCodeScript = 10002;

int resourceRoom();                 // the room resource that holds the current room (room map applied)
int roomResourceOf(int room);       // numbers above 127 go through the room map
int roomWidthPixels();
void startScene(int room, int actor, int object);
void loadRoomHeader();              // also used after a savegame load
void loadRoomObjects();
void allocZPlaneBuffer();           // buffer 9: one zeroed plane per RMIH plane count + 1
void runExitScripts();
void runEntryScripts();
void stopRoomScripts();

}  // namespace vrask
