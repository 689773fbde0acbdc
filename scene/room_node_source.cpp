#include "scene/custom_game_state_manager.h"

// The room object of the "room" type is not built yet: a ready room handle
// gives no nodes, so its handlers are those of a room without nodes.
bool ReadRoomNodeSource(const qon::ResourceHandle&, RoomNodeSource*) { return false; }
