#pragma once
// ParticleEffectHandler: one particle emitter of the room (dust, sparks,
// rain, falling leaves). The node's fields go into a particle system of the
// 2D toolkit, linear or free motion; the system advances every frame and is
// drawn just before the actors, placed by the emitter's rotation and
// position and the room's classic-to-picture transform.

#include <cstdint>
#include <memory>

#include "scene/room_node_handler.h"

namespace TwoDee::Particles {
class ParticleSystemNonStationary;
}

class ParticleEffectHandler : public RoomNodeHandler {
 public:
  static constexpr uint32_t kNodeBytes = 180;
  static constexpr double kMaxSlots = 65536.0;  // lifetime x rate x burst count above this is refused

  ParticleEffectHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale);
  ~ParticleEffectHandler() override;

  void Update(float seconds) override;
  void DrawBeforeActors() override;

  TwoDee::Particles::ParticleSystemNonStationary* GetSystem() const { return system_.get(); }
  float GetRotation() const { return rotation_; }
  float GetEmitterX() const { return emitterX_; }
  float GetEmitterY() const { return emitterY_; }

 private:
  std::unique_ptr<TwoDee::Particles::ParticleSystemNonStationary> system_;
  float rotation_ = 0.0f;  // radians
  float emitterX_ = 0.0f, emitterY_ = 0.0f;
};
