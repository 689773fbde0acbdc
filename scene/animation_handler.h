#pragma once
// AnimationHandler: Animated room sprites from the room's animation nodes.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class AnimationHandler : public ICustomGameStateHandler {
 public:
  AnimationHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
      : ICustomGameStateHandler(manager), nodes_(nodes), scale_(scale) {}

 private:
  [[maybe_unused]] RoomNodeList nodes_;
  [[maybe_unused]] float scale_;
};
