/*
 * Turns node type names into hashed ids and searches a room's node list by those ids with plain
 * linear scans.
 */
#include "scene/room_node_view.h"

#include "runtime/hash_name.h"

namespace room_node_types {

// The function-local static hashes the name on the first call only; later calls return the stored
// id.
#define ZEM_NODE_TYPE(function, name)          \
  uint32_t function() {                        \
    static const uint32_t id = qon::HashName(name); \
    return id;                                 \
  }

ZEM_NODE_TYPE(Globals, "GlobalsNode")
ZEM_NODE_TYPE(Animation, "AnimationNode")
ZEM_NODE_TYPE(Transition, "TransitionNode")
ZEM_NODE_TYPE(PointLight, "PointLightNode")
ZEM_NODE_TYPE(Tint, "TintNode")
ZEM_NODE_TYPE(Reflection, "ReflectionNode")
ZEM_NODE_TYPE(Plant, "PlantNode")
ZEM_NODE_TYPE(Explosion, "ExplosionNode")
ZEM_NODE_TYPE(VolumeLightingSettings, "VolumeLightingSettingsNode")
ZEM_NODE_TYPE(VolumeLighting, "VolumeLightingNode")
ZEM_NODE_TYPE(Particle, "ParticleNode")
ZEM_NODE_TYPE(SFX, "SFXNode")

#undef ZEM_NODE_TYPE

}  // namespace room_node_types

// The result points into the caller's list, so it dangles once that vector is destroyed or
// reallocates.
const RoomNodeView* FindRoomNode(const RoomNodeList& nodes, uint32_t typeId, uint32_t nodeId) {
  for (const RoomNodeView& node : nodes) {
    if (node.typeId == typeId && node.nodeId == nodeId) return &node;
  }
  return nullptr;
}

RoomNodeList CollectRoomNodes(const RoomNodeList& nodes, uint32_t typeId) {
  RoomNodeList found;
  for (const RoomNodeView& node : nodes) {
    // Copies the view, not the payload bytes, so the result still depends on the room being held.
    if (node.typeId == typeId) found.push_back(node);
  }
  return found;
}
