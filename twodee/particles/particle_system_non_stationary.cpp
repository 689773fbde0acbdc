/*
 * Drives the simulation shared by the motion models. The constructor derives burst intervals and
 * ring size, and Update splits elapsed time at each burst, calling the model's SpawnParticle and
 * UpdateParticles and then UploadParticles once if anything changed. ringIndex ties the halves
 * together: SpawnBurst advances it, and DrawParticles starts there to draw in age order.
 */
#include "twodee/particles/particle_system_non_stationary.h"

#include <cmath>

#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/vertex_stream.h"
#include "runtime/debug_log.h"
#include "runtime/resource_manager.h"
#include "twodee/particles/particle_vertex_formats.h"
#include "twodee/random_float.h"

namespace TwoDee::Particles {

namespace {

// Slower rates share an interval of 1000 s, which also keeps a rate of 0 out of the division.
constexpr float kSlowestRate = 0.001f;
// The interval must stay above 0: a zero interval would give Update zero-length steps that never
// use up its time.
constexpr float kShortestInterval = 0.001f;

// ceil(product) as a slot count: the product truncated, plus 1 when a
// fraction remains. Nothing for a product that is not above 0; the largest
// count for one past 32 bits (such a stream never fits).
uint32_t CapacityFor(float product) {
  // Written as a negation so that a product that is not a number also gives 0.
  if (!(product > 0.0f)) return 0;
  // Converting a float of 2^32 or more to uint32_t is undefined, so it is caught before the cast.
  if (product >= 4294967296.0f) return 0xFFFFFFFFu;
  const auto whole = static_cast<uint32_t>(product);
  // 1.5 truncates to 1, which is less than 1.5, so the result is 2; 24.0 stays 24.
  return static_cast<float>(whole) < product ? whole + 1 : whole;
}

}  // namespace

ParticleSystemNonStationary::ParticleSystemNonStationary(const char* textureName, float lifetime_, float rate,
                                                         float rateVariance, uint32_t burstCount_)
    : ParticleSystemBase(textureName), lifetime(lifetime_), burstCount(burstCount_) {
  const float r = std::fabs(rate);
  const float v = std::fabs(rateVariance);
  const float interval = r > kSlowestRate ? 1.0f / r : 1.0f / kSlowestRate;
  // Rate 10 with variance 0.2 gives 0.1 - 0.2 = -0.1, raised to 0.001, while maxInterval becomes
  // 0.3.
  minInterval = interval - v > kShortestInterval ? interval - v : kShortestInterval;
  maxInterval = interval + v;
  // Uses the rate itself, not the floored one, so a rate of 0 gives no slots even though its
  // interval is finite.
  capacity = CapacityFor(lifetime * r * static_cast<float>(burstCount));
  const uint64_t vertices = uint64_t{capacity} * kVerticesPerParticle;
  vertexCount = vertices <= 0xFFFFFFFFu ? static_cast<uint32_t>(vertices) : 0;
  triangleCount = vertexCount / 3;
}

ParticleSystemNonStationary::~ParticleSystemNonStationary() {
  stream.Reset();
  declaration.Reset();
}

void ParticleSystemNonStationary::SetMinimumLifetime(float seconds) {
  // With a lifetime of 2, a request of 1 s gives 0.5, and SpawnCommon then draws lives from 1 to 2
  // s.
  float fraction = seconds / lifetime;
  if (!(fraction > 0.0f)) fraction = 0.0f;  // also for a fraction that is not a number
  if (fraction > 1.0f) fraction = 1.0f;
  minLifetimeFraction = fraction;
}

bool ParticleSystemNonStationary::StreamFits(uint32_t stride) const {
  // The widened first operand keeps the whole product in 64 bits; in 32 bits it could wrap and
  // appear to fit.
  return uint64_t{capacity} * kVerticesPerParticle * stride <= 0xFFFFFFFFu;
}

void ParticleSystemNonStationary::Update(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) return;
  if (capacity == 0 || !hasStorage_) {
    ParticleSystemBase::Update(seconds);  // the clock runs; there is nothing to simulate
    return;
  }
  const float span = static_cast<float>(capacity) * lifetime;
  // With 2 slots of 2 s the span is 4: 1001 s becomes 1 + 4 = 5 s, while 3 s gives 7 and is left
  // alone. The extra span leaves enough time to refill the ring.
  const float cut = std::fmod(seconds, span) + span;
  if (cut <= seconds) seconds = cut;
  bool changed = false;
  while (seconds > 0.0f) {
    // A timer at 0 gives a zero-length step: the burst spawns without moving the clock, and the
    // remaining time is used by later steps.
    const float step = timeToNextBurst < seconds ? timeToNextBurst : seconds;
    ParticleSystemBase::Update(step);
    timeToNextBurst -= step;
    if (timeToNextBurst <= 0.0f) {
      changed |= SpawnBurst();
      timeToNextBurst = RandomFloat(minInterval, maxInterval);
    }
    // The compound assignment does not short-circuit, so the particles are stepped even when a
    // burst has already set changed.
    changed |= UpdateParticles(step);
    const float before = seconds;
    seconds -= step;
    // A step too small to change a huge remaining time would never finish.
    if (step > 0.0f && !(seconds < before)) break;
  }
  if (changed) UploadParticles();
}

bool ParticleSystemNonStationary::SpawnBurst() {
  // Update still redraws the timer after this, so bursts are skipped while emission is off, not
  // saved up.
  if (!emitting) return false;
  for (uint32_t i = 0; i < burstCount; ++i) {
    SpawnParticle(ringIndex);
    if (++ringIndex >= capacity) ringIndex = 0;
  }
  return true;
}

ParticleSystemNonStationary::Spawn ParticleSystemNonStationary::SpawnCommon() {
  Spawn spawn;
  // Life, x, y, angle and speed are drawn in separate statements, which fixes their order;
  // changing it changes what a seeded run produces.
  spawn.life = RandomFloat(minLifetimeFraction * lifetime, lifetime);
  const float x = RandomFloat(0.0f, boxSize.x) + boxOffset.x + emitterPosition.x;
  const float y = RandomFloat(0.0f, boxSize.y) + boxOffset.y + emitterPosition.y;
  spawn.position = {x, y};
  // Radians, spread evenly about the +x axis: a range of 0 always gives the direction (1, 0).
  const float angle = RandomFloat(-0.5f, 0.5f) * angleRange;
  spawn.direction = {std::cos(angle), std::sin(angle)};
  const float slowest = minSpeedFraction * speed;
  spawn.startSpeed = (speed - slowest) * Random01() + slowest;
  return spawn;
}

bool ParticleSystemNonStationary::CreateStreamResources(const char* effectName,
                                                        const Renderer::VertexElement* elements, uint32_t stride,
                                                        uint8_t** data) {
  *data = nullptr;
  // A capacity of 0 is let through, so an empty system can still start.
  if (capacity != 0 && !hasStorage_) {
    qon::DebugLog("TwoDee::Particles::%s: %u particles do not fit a vertex stream\n", GetName(), capacity);
    return false;
  }
  if (!StreamFits(stride)) return false;
  effect = Renderer::GetEffect(effectName);
  if (qon::ResourceManager* manager = Renderer::GetRenderResourceManager()) manager->EnsureLoaded(effect);
  const Renderer::VertexDeclarationDesc desc(elements);
  auto* layout = new Renderer::RNativeVertexDeclaration();
  layout->SetDescription(desc);
  declaration = Renderer::AddVertexDeclaration(layout);
  if (declaration.IsNull()) delete layout;  // no resource manager: nothing would ever free it
  auto* vertices = new Renderer::RNativeVertexStream(desc, vertexCount, true);
  stream = Renderer::AddVertexStream(vertices);
  if (stream.IsNull()) {
    delete vertices;
    return true;  // runs without a stream: uploads find nothing to lock
  }
  // The stream stays locked on return so the model can fill it; the model must then call
  // UnlockStream.
  vertices->Lock(data);
  return true;
}

void ParticleSystemNonStationary::UnlockStream() {
  if (auto* vertices = static_cast<Renderer::RNativeVertexStream*>(stream.GetIfReady())) vertices->Unlock();
}

void ParticleSystemNonStationary::DrawParticles() {
  Renderer::SetVertexDeclaration(declaration);
  Renderer::SetVertexStream(stream);
  auto* fx = static_cast<Renderer::RNativeEffect*>(effect.GetIfReady());
  if (capacity != 0 && fx && fx->Begin()) {
    fx->CommitParameters();
    if (blendMode == kBlendAdditive) {
      // Additive blending does not depend on order: the whole ring at once.
      Renderer::DrawTriangles(0, triangleCount);
    } else {
      // Oldest first: from the next slot to spawn into to the end, then the start.
      Renderer::DrawTriangles(kVerticesPerParticle * ringIndex, kTrianglesPerParticle * (capacity - ringIndex));
      // With 8 slots and ringIndex 5, slots 5 to 7 are drawn first from vertex 30 as 6 triangles,
      // then slots 0 to 4 as 10. At ringIndex 0 this second draw is empty.
      Renderer::DrawTriangles(0, kTrianglesPerParticle * ringIndex);
    }
    fx->End();
  }
  Renderer::UnbindVertexStream();
}

}  // namespace TwoDee::Particles
