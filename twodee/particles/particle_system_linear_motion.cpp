/*
 * Turns each burst into straight tracks that are fixed at spawn and copied into the vertex stream.
 * The inherited Update advances the clock, calls SpawnParticle for each slot of a burst, and ends
 * with one UploadParticles. CreateResources must fill the corner columns first, because uploads
 * write only the line and time columns.
 */
#include "twodee/particles/particle_system_linear_motion.h"

#include <cstring>

#include "render/vertex_stream.h"
#include "twodee/particles/particle_vertex_formats.h"
#include "twodee/random_float.h"

namespace TwoDee::Particles {

ParticleSystemLinearMotion::ParticleSystemLinearMotion(float lifetime, float rate, float rateVariance,
                                                       uint32_t burstCount)
    : ParticleSystemNonStationary(nullptr, lifetime, rate, rateVariance, burstCount) {
  // The base constructor has already set capacity. A ring too large for a 32-bit stream gets no
  // storage, and hasStorage_ then keeps Update from spawning into a null array.
  if (capacity != 0 && StreamFits(kLinearMotionStride)) {
    particles_ = std::make_unique<LinearParticle[]>(capacity);
    hasStorage_ = true;
  }
}

ParticleSystemLinearMotion::~ParticleSystemLinearMotion() { particles_.reset(); }

bool ParticleSystemLinearMotion::CreateResources() {
  uint8_t* data = nullptr;
  if (!CreateStreamResources(kLinearMotionEffect, kLinearMotionElements, kLinearMotionStride, &data)) return false;
  if (!data) return true;
  // Start, end, birth and life stay zero until the first upload.
  for (uint32_t slot = 0; slot < capacity; ++slot) {
    // Drawn outside the vertex loop so that the six vertices of a slot share one value.
    const float r = Random01();
    for (uint32_t v = 0; v < kVerticesPerParticle; ++v) {
      const float corner[3] = {kQuadCorners[v][0], kQuadCorners[v][1], r};
      uint8_t* vertex = data + (size_t{slot} * kVerticesPerParticle + v) * kLinearMotionStride;
      std::memcpy(vertex + kLinearCornerOffset, corner, sizeof(corner));
    }
  }
  UnlockStream();
  return true;
}

void ParticleSystemLinearMotion::SpawnParticle(uint32_t index) {
  const Spawn spawn = SpawnCommon();
  LinearParticle& particle = particles_[index];
  particle.start = spawn.position;
  // From (10, 20) along (1, 0) at speed 10 with a life of 2, the end is (10 + 1 x 10 x 2, 20) =
  // (30, 20).
  particle.end = {spawn.position.x + spawn.direction.x * spawn.startSpeed * spawn.life,
                  spawn.position.y + spawn.direction.y * spawn.startSpeed * spawn.life};
  particle.birthTime = currentTime;
  particle.life = spawn.life;
}

// True requests an upload after each step, and UploadParticles is where alive is recomputed; with
// false, alive would go stale between bursts.
bool ParticleSystemLinearMotion::UpdateParticles(float) { return true; }

void ParticleSystemLinearMotion::UploadParticles() {
  auto* vertices = static_cast<Renderer::RNativeVertexStream*>(stream.GetIfReady());
  uint8_t* data = nullptr;
  if (!vertices || !vertices->Lock(&data)) return;
  alive = false;
  for (uint32_t slot = 0; slot < capacity; ++slot) {
    const LinearParticle& particle = particles_[slot];
    const float line[4] = {particle.start.x, particle.start.y, particle.end.x, particle.end.y};
    const float span[2] = {particle.birthTime, particle.life};
    uint8_t* vertex = data + size_t{slot} * kVerticesPerParticle * kLinearMotionStride;
    for (uint32_t v = 0; v < kVerticesPerParticle; ++v, vertex += kLinearMotionStride) {
      std::memcpy(vertex + kLinearStartEndOffset, line, sizeof(line));
      std::memcpy(vertex + kLinearBirthLifeOffset, span, sizeof(span));
    }
    // Strict, so a life of 2 s has ended at an age of exactly 2 s.
    if (particle.life > currentTime - particle.birthTime) alive = true;
  }
  vertices->Unlock();
}

}  // namespace TwoDee::Particles
