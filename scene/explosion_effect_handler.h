#pragma once
// ExplosionEffectHandler: one explosion node. Every frame it writes its node's
// values into the manager's explosion effect, advances the effect's clock and
// hands it to frame composition as the screen effect, which draws the composed
// room picture through it.

#include <cstdint>

#include "scene/room_node_handler.h"

class ExplosionEffectHandler : public RoomNodeHandler {
 public:
  static constexpr uint32_t kNodeBytes = 72;

  ExplosionEffectHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale);

  void Update(float seconds) override;

  float GetX() const { return x_; }  // fractions of the screen
  float GetY() const { return y_; }

 private:
  uint8_t node_[kNodeBytes] = {};
  bool valid_ = false;
  float x_ = 0.0f, y_ = 0.0f;
};
