#include "scene/custom_game_state_manager.h"
#include "scene/room.h"
#include "scene/room_resources.h"

// The views point into the Room's own node copies and name: they stay valid
// while the handle holds the room.
bool ReadRoomNodeSource(const qon::ResourceHandle& room, RoomNodeSource* source) {
  const Room* loaded = GetReadyRoom(room);
  if (loaded == nullptr || source == nullptr) return false;
  source->roomNumber = loaded->GetRoomNumber();
  source->roomName = loaded->GetName().CStr();
  source->nodes.clear();
  source->nodes.reserve(loaded->GetNodeCount());
  for (uint32_t i = 0; i < loaded->GetNodeCount(); ++i) {
    const RoomNode& node = loaded->GetNode(i);
    source->nodes.push_back({node.typeId, node.nodeId, node.payload.get(), node.size});
  }
  return true;
}
