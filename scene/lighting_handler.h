#pragma once
// LightingHandler: Point lights over the actors, drawn through the manager's point-light effect.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class LightingHandler : public ICustomGameStateHandler {
 public:
  LightingHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
      : ICustomGameStateHandler(manager), nodes_(nodes), scale_(scale) {}
  // Takes the arguments of OnActorLimbQueued; nothing calls it.
  virtual void OnActorLimbQueuedExtra(int32_t, int32_t, int32_t, float, float, float, float, float, float, float,
                                      float, float, float, const qon::ResourceHandle*) {}

 private:
  [[maybe_unused]] RoomNodeList nodes_;
  [[maybe_unused]] float scale_;
};
