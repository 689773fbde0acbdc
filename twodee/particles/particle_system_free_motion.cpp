/*
 * Moves particles on the CPU and passes their positions and age ratios to the effect through a
 * vertex stream. CreateResources writes the corner and random value of each vertex; SpawnParticle
 * resets a slot, UpdateParticles moves all slots, and UploadParticles rewrites just the part that
 * changes. Slots are never removed: a dead one waits, with an age ratio of 1 or more, to be
 * spawned again.
 */
#include "twodee/particles/particle_system_free_motion.h"

#include <cstring>

#include "render/vertex_stream.h"
#include "twodee/particles/particle_vertex_formats.h"
#include "twodee/random_float.h"

namespace TwoDee::Particles {

ParticleSystemFreeMotion::ParticleSystemFreeMotion(float lifetime, float rate, float rateVariance,
                                                   uint32_t burstCount)
    : ParticleSystemNonStationary(nullptr, lifetime, rate, rateVariance, burstCount) {
  // Otherwise particles_ stays null and hasStorage_ is not set here; the methods that index the
  // slots need this array.
  if (capacity != 0 && StreamFits(kFreeMotionStride)) {
    particles_ = std::make_unique<FreeParticle[]>(capacity);  // every slot starts dead
    hasStorage_ = true;
  }
}

ParticleSystemFreeMotion::~ParticleSystemFreeMotion() {
  particles_.reset();
  flowField_.reset();
}

bool ParticleSystemFreeMotion::CreateResources() {
  uint8_t* data = nullptr;
  if (!CreateStreamResources(kFreeMotionEffect, kFreeMotionElements, kFreeMotionStride, &data)) return false;
  // Success without a data pointer means there is nothing to fill, so the unlock is skipped too.
  if (!data) return true;
  // Until the first upload every vertex sits at the origin with an age ratio past the end of life.
  const float unborn[3] = {0.0f, 0.0f, 2.0f};
  for (uint32_t slot = 0; slot < capacity; ++slot) {
    // Drawn once per slot, so all vertices of one particle carry the same random value.
    const float r = Random01();
    for (uint32_t v = 0; v < kVerticesPerParticle; ++v) {
      const float corner[3] = {kQuadCorners[v][0], kQuadCorners[v][1], r};
      // Widening slot first makes the whole offset size_t arithmetic, which large capacities need.
      uint8_t* vertex = data + (size_t{slot} * kVerticesPerParticle + v) * kFreeMotionStride;
      std::memcpy(vertex + kFreePositionAgeOffset, unborn, sizeof(unborn));
      std::memcpy(vertex + kFreeCornerOffset, corner, sizeof(corner));
    }
  }
  UnlockStream();
  return true;
}

void ParticleSystemFreeMotion::SpawnParticle(uint32_t index) {
  const Spawn spawn = SpawnCommon();
  FreeParticle& particle = particles_[index];
  particle.position = spawn.position;
  particle.velocity = spawn.direction.Scale(spawn.startSpeed);
  particle.speed = spawn.startSpeed;
  particle.age = 0.0f;
  // A life of 2 s stores 0.5, so at age 1 the ratio is 0.5.
  particle.inverseLife = 1.0f / spawn.life;
  particle.ageRatio = 0.0f;
}

bool ParticleSystemFreeMotion::UpdateParticles(float seconds) {
  alive = false;
  FreeParticle* particles = particles_.get();
  if (fieldStrength > 0.0f) {
    // Built on first use, so systems without a flow field never pay for the grid.
    if (!flowField_) flowField_ = std::make_unique<FlowField>();
    for (uint32_t i = 0; i < capacity; ++i) {
      FreeParticle& particle = particles[i];
      // Written as a negation so that a NaN ratio is skipped as well.
      if (!(particle.ageRatio < 1.0f)) continue;
      const qon::Vector2 flow = flowField_->Sample(particle.position, cellSize);
      particle.velocity.x += flow.x * fieldStrength * seconds;
      particle.velocity.y += flow.y * fieldStrength * seconds;
    }
  }
  const qon::Vector2 gain = acceleration.Scale(seconds);
  bool anyAlive = false;
  for (uint32_t i = 0; i < capacity; ++i) {
    FreeParticle& particle = particles[i];
    // Taken before the age grows, so a new particle is first shown at ratio 0. With life 2 and
    // steps of 0.5 s the ratios are 0, 0.25, 0.5, 0.75 and 1, and the fifth step finds it dead.
    particle.ageRatio = particle.inverseLife * particle.age;
    particle.age += seconds;
    anyAlive |= particle.ageRatio < 1.0f;
    particle.velocity.x += gain.x;
    particle.velocity.y += gain.y;
    // This factor scales the movement only, not the stored velocity. A negative drag slows: -0.5
    // at ratio 0.5 gives 0.75. A positive one speeds the particle up as it ages.
    const float damping = drag * particle.ageRatio + 1.0f;
    particle.position.x += particle.velocity.x * damping * seconds;
    particle.position.y += particle.velocity.y * damping * seconds;
  }
  alive = anyAlive;
  return true;
}

void ParticleSystemFreeMotion::UploadParticles() {
  auto* vertices = static_cast<Renderer::RNativeVertexStream*>(stream.GetIfReady());
  uint8_t* data = nullptr;
  // If the stream is not ready or cannot be locked, this upload is skipped; the particles
  // themselves are unaffected.
  if (!vertices || !vertices->Lock(&data)) return;
  for (uint32_t slot = 0; slot < capacity; ++slot) {
    const FreeParticle& particle = particles_[slot];
    const float values[3] = {particle.position.x, particle.position.y, particle.ageRatio};
    uint8_t* vertex = data + size_t{slot} * kVerticesPerParticle * kFreeMotionStride;
    for (uint32_t v = 0; v < kVerticesPerParticle; ++v, vertex += kFreeMotionStride)
      std::memcpy(vertex + kFreePositionAgeOffset, values, sizeof(values));
  }
  vertices->Unlock();
}

}  // namespace TwoDee::Particles
