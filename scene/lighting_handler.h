#pragma once
// LightingHandler: point lights over the actors, drawn through the manager's point-light effect.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include "scene/room_node_handler.h"

class LightingHandler : public RoomNodeListHandler {
 public:
  using RoomNodeListHandler::RoomNodeListHandler;
  // Takes the arguments of OnActorLimbQueued; nothing calls it.
  virtual void OnActorLimbQueuedExtra(int32_t, int32_t, int32_t, float, float, float, float, float, float, float,
                                      float, float, float, const qon::ResourceHandle*) {}
};
