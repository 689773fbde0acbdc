#pragma once
// SFXNodesHandler: The room's sound-effect emitters (every room has one, possibly with no nodes).
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class SFXNodesHandler : public ICustomGameStateHandler {
 public:
  SFXNodesHandler(CustomGameStateManager* manager, const RoomNodeList& nodes)
      : ICustomGameStateHandler(manager), nodes_(nodes) {}

 private:
  [[maybe_unused]] RoomNodeList nodes_;
};
