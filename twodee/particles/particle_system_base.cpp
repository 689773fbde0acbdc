/*
 * Runs the life of a particle system around hooks that subclasses fill in. Advance creates the
 * resources, starts the clock's progress and passes time to Update; Draw does nothing until that
 * start has happened. Draw then installs the state, matrix, effect parameters and texture, calls
 * DrawParticles, and undoes the matrix and state.
 */
#include "twodee/particles/particle_system_base.h"

#include <cmath>

#include "render/effect_parameter_ids.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "runtime/resource_manager.h"
#include "runtime/stopwatch.h"

namespace TwoDee::Particles {

namespace {

constexpr uint32_t kFactorOne = 1;
constexpr uint32_t kFactorSourceAlpha = 4;
constexpr uint32_t kFactorOneMinusSourceAlpha = 5;

// This and the two helpers below copy the fields into a local array, so SetValue gets consecutive
// floats in a fixed order.
void SetColour(Renderer::RNativeEffect& effect, uint32_t id, const qon::Colour& c) {
  const float values[4] = {c.r, c.g, c.b, c.a};
  effect.SetValue(id, values);
}

void SetVector2(Renderer::RNativeEffect& effect, uint32_t id, const qon::Vector2& v) {
  const float values[2] = {v.x, v.y};
  effect.SetValue(id, values);
}

void SetVector4(Renderer::RNativeEffect& effect, uint32_t id, const qon::Vector4& v) {
  const float values[4] = {v.x, v.y, v.z, v.w};
  effect.SetValue(id, values);
}

}  // namespace

ParticleSystemBase::ParticleSystemBase(const char* textureName)
    : currentTime(static_cast<float>(qon::GetElapsedProcessSeconds())) {
  // These values must agree with the default blendMode, kBlendAdditive, as SetBlendMode has not
  // run yet.
  state.depthTest = 0;
  state.depthWrite = 0;
  state.blend = 1;
  state.sourceFactor = kFactorSourceAlpha;
  state.destinationFactor = kFactorOne;
  // A null or empty name leaves the handle empty, and a texture can still be given later through
  // SetTexture.
  if (textureName && *textureName) {
    texture = Renderer::GetSurface(textureName);
    if (qon::ResourceManager* manager = Renderer::GetRenderResourceManager()) manager->EnsureLoaded(texture);
  }
}

ParticleSystemBase::~ParticleSystemBase() {
  texture.Reset();
  effect.Reset();
}

void ParticleSystemBase::Update(float seconds) { currentTime += seconds; }

void ParticleSystemBase::Advance(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  // A failed creation is tried again on the next call, and that frame's time is dropped. Once
  // started, the short circuit keeps CreateResources from running again.
  if (!started && CreateResources()) {
    started = true;
    // The warm-up goes into the same Update call as the frame time: 120 steps of 1/60 s add 2
    // seconds.
    seconds += static_cast<float>(warmUpSteps) * timeStep;
  }
  if (started) Update(seconds);
}

void ParticleSystemBase::SetBlendMode(uint32_t mode) {
  blendMode = mode;
  if (mode == kBlendOff) {
    state.blend = 0;
  } else if (mode == kBlendAdditive) {
    state.blend = 1;
    state.sourceFactor = kFactorSourceAlpha;
    state.destinationFactor = kFactorOne;
  } else if (mode == kBlendAlpha) {
    state.blend = 1;
    state.sourceFactor = kFactorSourceAlpha;
    state.destinationFactor = kFactorOneMinusSourceAlpha;
  }
}

void ParticleSystemBase::SetTextureRegion(float u0, float v0, float u1, float v1) {
  // Corners (0.25, 0.5) and (0.75, 1) are stored as (0.25, 0.5, 0.5, 0.5).
  uvRectangle = {u0, v0, u1 - u0, v1 - v0};
}

void ParticleSystemBase::SetTexture(const qon::ResourceHandle& newTexture) { texture = newTexture; }

void ParticleSystemBase::Draw() {
  if (!started) return;
  // Must be copied before the next line replaces the current state, or there would be nothing to
  // return to at the end.
  const Renderer::GLStateBlock saved = Renderer::GetRenderState();
  Renderer::SetRenderStateBlock(state, true);
  Renderer::SetMatrix(Renderer::kMatrixWorld, Renderer::ToMatrix16(world));
  auto* surface = static_cast<Renderer::RNativeSurface*>(texture.GetIfReady());
  if (auto* fx = static_cast<Renderer::RNativeEffect*>(effect.GetIfReady())) {
    const Renderer::EffectParameterIds& ids = Renderer::ParameterIds();
    fx->SetFloat(ids.currentTime, currentTime);
    fx->SetFloat(ids.fadeInTime, fadeInTime);
    fx->SetFloat(ids.fadeOutTime, fadeOutTime);
    SetColour(*fx, ids.colorStart, colourStart);
    SetColour(*fx, ids.colorMid, colourMid);
    SetColour(*fx, ids.colorEnd, colourEnd);
    SetVector2(*fx, ids.sizeStart, sizeStart);
    SetVector2(*fx, ids.sizeMid, sizeMid);
    SetVector2(*fx, ids.sizeEnd, sizeEnd);
    SetVector4(*fx, ids.rotationStartEndRandomStartSpeed, rotation);
    SetVector4(*fx, ids.uvRectangle, uvRectangle);
    // A texture that is not ready is left out, but the other parameters are still set and
    // DrawParticles still runs.
    if (surface) {
      fx->SetTexture(ids.baseTexture, surface->GetTextureRecord());
      surface->Bind(0);
    }
  }
  DrawParticles();
  if (surface) surface->Unbind();
  Renderer::ResetMatrix(Renderer::kMatrixWorld);
  Renderer::SetRenderStateBlock(saved, false);
}

}  // namespace TwoDee::Particles
