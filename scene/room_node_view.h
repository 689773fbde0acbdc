#pragma once
// RoomNodeView: one typed node of a loaded room as the effect handlers see it,
// and the node type ids they look for. A node type's id is the name hash of
// its bare type name (node types have no category).

#include <cstdint>
#include <vector>

struct RoomNodeView {
  uint32_t typeId = 0;
  uint32_t nodeId = 0;
  const uint8_t* payload = nullptr;  // inside the room's data; valid while the room is held
  uint32_t size = 0;                 // payload bytes
};

using RoomNodeList = std::vector<RoomNodeView>;

// What a room hands to the effect-handler manager when its handlers are built.
struct RoomNodeSource {
  int32_t roomNumber = 0;
  const char* roomName = "";  // the name text of the room data header
  RoomNodeList nodes;          // in entry order
};

namespace room_node_types {
uint32_t Globals();
uint32_t Animation();
uint32_t Transition();
uint32_t PointLight();
uint32_t Tint();
uint32_t Reflection();
uint32_t Plant();
uint32_t Explosion();
uint32_t VolumeLightingSettings();
uint32_t VolumeLighting();
uint32_t Particle();
uint32_t SFX();
}  // namespace room_node_types

// The payload of the first node of that type and id, or null.
const RoomNodeView* FindRoomNode(const RoomNodeList& nodes, uint32_t typeId, uint32_t nodeId);
// Every node of that type, whatever its id, in entry order.
RoomNodeList CollectRoomNodes(const RoomNodeList& nodes, uint32_t typeId);
