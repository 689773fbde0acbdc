#pragma once
// ExplosionEffectHandler: one explosion node: hands the manager's explosion effect to the frame.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/room_node_handler.h"

class ExplosionEffectHandler : public RoomNodeHandler {
 public:
  using RoomNodeHandler::RoomNodeHandler;
};
