#pragma once
// ReflectionHandler: One reflection node of the room.
// The effect itself is not drawn yet; the class holds its place in the
// manager's order and keeps what it was built from.

#include <cstdint>

#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class ReflectionHandler : public ICustomGameStateHandler {
 public:
  ReflectionHandler(CustomGameStateManager* manager, const RoomNodeView& node, int32_t roomNumber)
      : ICustomGameStateHandler(manager), node_(node), roomNumber_(roomNumber) {}
  // Takes the arguments of OnActorLimbQueued; nothing calls it.
  virtual void OnActorLimbQueuedExtra(int32_t, int32_t, int32_t, float, float, float, float, float, float, float,
                                      float, float, float, const qon::ResourceHandle*) {}

 private:
  [[maybe_unused]] RoomNodeView node_;
  [[maybe_unused]] int32_t roomNumber_;
};
