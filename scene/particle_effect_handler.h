#pragma once
// ParticleEffectHandler: one particle emitter of the room.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/room_node_handler.h"

class ParticleEffectHandler : public RoomNodeHandler {
 public:
  using RoomNodeHandler::RoomNodeHandler;
};
