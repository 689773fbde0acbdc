#pragma once
// The typed nodes a room data file carries for its effect handlers. A node
// entry names its type by the name hash of the type's bare name (letter case
// does not matter), which is the type id of the type's record.

#include <cstdint>

#include "runtime/type_descriptor.h"

struct RoomNodeType {
  const char* name;
  uint32_t payloadSize;  // bytes the readers of the type read
  uint32_t flags;        // kept as the type records have them
};

inline constexpr RoomNodeType kRoomNodeTypes[] = {
    {"GlobalsNode", 72, 0x804},
    {"ObjectNode", 8, 0x804},
    {"AnimationNode", 104, 0x4},
    {"ExplosionNode", 72, 0x4},
    {"PointLightNode", 44, 0x4},
    {"TintNode", 24, 0x4},
    {"ParticleNode", 180, 0x4},
    {"PlantNode", 80, 0x4},
    {"ReflectionNode", 40, 0x804},
    {"TransitionNode", 56, 0x4},
    {"SFXNode", 52, 0x4},
    {"VolumeLightingNode", 12, 0x4},
    {"VolumeLightingSettingsNode", 12, 0x804},
    {"ExitNode", 24, 0x4},
    {"ShaderNode", 40, 0x4},
    {"ShorelineEffectNode", 76, 0x804},
    {"WaterEffectNode", 64, 0x4},
};
inline constexpr uint32_t kRoomNodeTypeCount = sizeof(kRoomNodeTypes) / sizeof(kRoomNodeTypes[0]);

// The type record of the named node type; its GetTypeId() is the id node
// entries carry. Null for a name not in the table.
const qon::TypeDescriptor* FindRoomNodeType(const char* name);
// The node type of an entry's type id; null for types this program does not know.
const RoomNodeType* FindRoomNodeTypeById(uint32_t typeId);
uint32_t RoomNodeTypeId(const char* name);  // HashName of the name

// ObjectNode payload: {+0 u32 classic object id; +4 u32 visibility mode}.
inline constexpr uint32_t kObjectNodeObject = 0;
inline constexpr uint32_t kObjectNodeMode = 4;

// PlantNode payload: the name hashes of its variants' frame lists, five i32
// from +16 (the rest: plant_handler.cpp).
inline constexpr uint32_t kPlantNodeVariantHashes = 16;
inline constexpr uint32_t kPlantNodeVariants = 5;
