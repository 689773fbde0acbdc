#pragma once
// ExplosionEffectHandler: One explosion node: hands the manager's explosion effect to the frame.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class ExplosionEffectHandler : public ICustomGameStateHandler {
 public:
  ExplosionEffectHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
      : ICustomGameStateHandler(manager), node_(node), scale_(scale) {}

 private:
  [[maybe_unused]] RoomNodeView node_;
  [[maybe_unused]] float scale_;
};
