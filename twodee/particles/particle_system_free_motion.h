#pragma once
// TwoDee::Particles::ParticleSystemFreeMotion: particles integrated on the
// CPU with a constant acceleration, a drag that grows with age, and an
// optional random flow field; the effect ("shaders/particles_freemotion.fx")
// draws them from their position and age ratio.

#include <cstdint>
#include <memory>

#include "runtime/vector2.h"
#include "twodee/particles/flow_field.h"
#include "twodee/particles/particle_system_non_stationary.h"

namespace TwoDee::Particles {

constexpr const char* kFreeMotionEffect = "shaders/particles_freemotion.fx";

struct FreeParticle {
  qon::Vector2 position;
  qon::Vector2 velocity;
  float speed = 0.0f;
  float age = 10.0f;          // seconds since birth
  float inverseLife = 1.0f;   // 1 / life
  float ageRatio = 10.0f;     // age / life before the last step; 1 and above is dead
};

class ParticleSystemFreeMotion final : public ParticleSystemNonStationary {
 public:
  ParticleSystemFreeMotion(float lifetime, float rate, float rateVariance, uint32_t burstCount);
  ~ParticleSystemFreeMotion() override;

  bool CreateResources() override;
  const char* GetName() const override { return "ParticleSystemFreeMotion"; }
  void SpawnParticle(uint32_t index) override;
  // Flow (when fieldStrength > 0, living particles only), then every particle:
  // age ratio, age, velocity += acceleration x dt, position += velocity x
  // (drag x ageRatio + 1) x dt. True.
  bool UpdateParticles(float seconds) override;
  void UploadParticles() override;  // (position, ageRatio) into each slot's six vertices

  const FreeParticle& GetParticle(uint32_t index) const { return particles_[index]; }  // index < capacity
  const FlowField* GetFlowField() const { return flowField_.get(); }  // null until first needed

  qon::Vector2 acceleration{0.0f, 0.0f};
  float drag = 0.0f;
  float cellSize = 500.0f;       // flow-field cell size, units
  float fieldStrength = 0.0f;    // 0: no flow field

 private:
  std::unique_ptr<FreeParticle[]> particles_;
  std::unique_ptr<FlowField> flowField_;
};

}  // namespace TwoDee::Particles
