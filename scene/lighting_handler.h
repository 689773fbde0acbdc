#pragma once
// LightingHandler: the room's point lights over the actors. It loads the
// room's first eight point-light nodes into the manager's point-light effect,
// animates them every frame and hands the effect to frame composition as the
// actor effect, gathers the actor limbs' shapes and renders the lighting
// passes after the room's objects are drawn, with the scroll position taken
// from the room renderer's camera so that the lights move with the room.

#include "scene/room_node_handler.h"

class PointLightEffect;

class LightingHandler : public RoomNodeListHandler {
 public:
  static constexpr uint32_t kNodeBytes = 44;

  LightingHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale);

  void Update(float seconds) override;
  // The effect's scroll position becomes the second value (0 from the room renderer).
  void OnObjectQueued(int32_t object, int32_t value, float, float, float, float, float, float, float, float, float,
                      const qon::ResourceHandle*) override;
  void DrawAfterObjects() override;
  void OnActorLimbQueuedExtra(int32_t costume, int32_t limb, int32_t value, float left, float top, float right,
                              float bottom, float zero, float uMin, float vMin, float uMax, float vMax, float depth,
                              const qon::ResourceHandle* texture) override;

 private:
  PointLightEffect* Effect() const;
};
