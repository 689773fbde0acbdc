#pragma once
// AnimationHandler: animated room sprites from the room's animation nodes.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/room_node_handler.h"

class AnimationHandler : public RoomNodeListHandler {
 public:
  using RoomNodeListHandler::RoomNodeListHandler;
};
