#pragma once
// The room change and the current room's header, objects and local scripts.
// A room change runs the old room's exit code as script 10001, loads the new
// room and runs its entry code as script 10002; the room variables 4, 22, 41,
// 54, 17 and 18 follow the room. Walk boxes, scale tables, palettes, colour
// cycles, actors and the host announcements are not loaded here yet.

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
