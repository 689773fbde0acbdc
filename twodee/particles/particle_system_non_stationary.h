#pragma once
// TwoDee::Particles::ParticleSystemNonStationary: an emitter of moving
// particles. It keeps a fixed ring of particle slots (the newest burst
// overwrites the oldest particles), spawns bursts at random intervals, steps
// the simulation from burst to burst, and rewrites a vertex stream of six
// vertices per slot; the motion models supply the particle maths.

#include <cstdint>

#include "render/vertex_declaration.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "twodee/particles/particle_system_base.h"

namespace TwoDee::Particles {

class ParticleSystemNonStationary : public ParticleSystemBase {
 public:
  // Rates in bursts per second; capacity = lifetime x rate x burstCount
  // rounded up (0 for a rate of 0: such a system never spawns or draws).
  ParticleSystemNonStationary(const char* textureName, float lifetime, float rate, float rateVariance,
                              uint32_t burstCount);
  ~ParticleSystemNonStationary() override;

  bool IsAlive() const override { return alive; }
  void SetEmitting(bool on) override { emitting = on; }
  // Steps from burst to burst: a pause longer than two particle generations
  // is cut to about two. Negative or non-finite times are ignored.
  void Update(float seconds) override;
  void DrawParticles() override;  // one draw (additive) or the ring oldest first

  virtual const char* GetName() const = 0;
  virtual void SpawnParticle(uint32_t index) = 0;
  virtual bool UpdateParticles(float seconds) = 0;  // true: the stream must be rewritten
  virtual void UploadParticles() = 0;

  bool SpawnBurst();  // burstCount particles into the ring; false (nothing) while not emitting
  void SetMinimumLifetime(float seconds);  // minLifetimeFraction = seconds / lifetime, clamped to 0..1

  qon::ResourceHandle stream;       // "vertex-stream"
  qon::ResourceHandle declaration;  // "vertex-declaration"
  uint32_t vertexCount = 0;         // 6 x capacity
  uint32_t triangleCount = 0;       // 2 x capacity
  bool alive = true;                // some particle was alive at the last update
  float lifetime = 0;               // the longest particle life, seconds
  float minLifetimeFraction = 1;
  bool emitting = true;
  float minInterval = 0;            // range of the random time between bursts
  float maxInterval = 0;
  float timeToNextBurst = 0;        // 0: the first update spawns a burst
  uint32_t burstCount = 0;
  uint32_t ringIndex = 0;           // next slot to spawn into
  float speed = 10;                 // greatest start speed, units per second
  float minSpeedFraction = 1;

 protected:
  // What both motion models draw for a new particle, in the generator's order.
  struct Spawn {
    float life;
    qon::Vector2 position;
    qon::Vector2 direction;
    float startSpeed;
  };
  Spawn SpawnCommon();
  // Whether capacity slots of `stride`-byte vertices fit a stream's 32-bit size.
  bool StreamFits(uint32_t stride) const;
  // The effect, the declaration and a stream of vertexCount vertices; false
  // when the stream would not fit. Returns the stream's bytes to fill (null
  // without a resource manager) through `data`; the caller unlocks it.
  bool CreateStreamResources(const char* effectName, const Renderer::VertexElement* elements, uint32_t stride,
                             uint8_t** data);
  void UnlockStream();

  bool hasStorage_ = false;  // the model allocated its particles (capacity > 0 and the stream fits)
};

}  // namespace TwoDee::Particles
