#pragma once
// TwoDee::Particles::ParticleSystemLinearMotion: particles that move in a
// straight line from a start to an end point over their life; the effect
// ("shaders/particles_linearmotion.fx") places them from the clock, so the
// CPU only writes a particle's line once, when it spawns.

#include <cstdint>
#include <memory>

#include "runtime/vector2.h"
#include "twodee/particles/particle_system_non_stationary.h"

namespace TwoDee::Particles {

constexpr const char* kLinearMotionEffect = "shaders/particles_linearmotion.fx";

struct LinearParticle {
  qon::Vector2 start;
  qon::Vector2 end;
  float birthTime = 0.0f;
  float life = 0.0f;
};

class ParticleSystemLinearMotion final : public ParticleSystemNonStationary {
 public:
  ParticleSystemLinearMotion(float lifetime, float rate, float rateVariance, uint32_t burstCount);
  ~ParticleSystemLinearMotion() override;

  bool CreateResources() override;
  const char* GetName() const override { return "ParticleSystemLinearMotion"; }
  void SpawnParticle(uint32_t index) override;
  bool UpdateParticles(float seconds) override;  // nothing to simulate: true
  void UploadParticles() override;               // also decides whether any particle is alive

  const LinearParticle& GetParticle(uint32_t index) const { return particles_[index]; }  // index < capacity

 private:
  std::unique_ptr<LinearParticle[]> particles_;
};

}  // namespace TwoDee::Particles
