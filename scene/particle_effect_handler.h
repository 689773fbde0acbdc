#pragma once
// ParticleEffectHandler: One particle emitter of the room.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class ParticleEffectHandler : public ICustomGameStateHandler {
 public:
  ParticleEffectHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
      : ICustomGameStateHandler(manager), node_(node), scale_(scale) {}

 private:
  [[maybe_unused]] RoomNodeView node_;
  [[maybe_unused]] float scale_;
};
