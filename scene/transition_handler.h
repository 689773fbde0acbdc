#pragma once
// TransitionHandler: room-enter and room-exit transitions from the room's transition nodes.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/room_node_handler.h"

class TransitionHandler : public RoomNodeListHandler {
 public:
  using RoomNodeListHandler::RoomNodeListHandler;
};
