#pragma once
// PlantHandler: One swaying plant of the room.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class PlantHandler : public ICustomGameStateHandler {
 public:
  PlantHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
      : ICustomGameStateHandler(manager), node_(node), scale_(scale) {}

  const RoomNodeView& GetNode() const { return node_; }

 private:
  RoomNodeView node_;
  [[maybe_unused]] float scale_;
};
