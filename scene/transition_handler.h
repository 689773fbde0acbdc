#pragma once
// TransitionHandler: Room-enter and room-exit transitions from the room's transition nodes.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class TransitionHandler : public ICustomGameStateHandler {
 public:
  TransitionHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
      : ICustomGameStateHandler(manager), nodes_(nodes), scale_(scale) {}

 private:
  [[maybe_unused]] RoomNodeList nodes_;
  [[maybe_unused]] float scale_;
};
