#pragma once
// TwoDee::Particles::ParticleSystemBase: what every particle system has: the
// clock, the GL state it draws with, its effect, texture and world matrix, and
// the emitter and appearance settings the effect reads as parameters. The
// owner writes the public settings directly after construction, calls Advance
// with each frame time and Draw in its draw pass. Main thread only.

#include <cstdint>

#include "render/gl_state_block.h"
#include "runtime/colour.h"
#include "runtime/matrix4.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "runtime/vector4.h"

namespace TwoDee::Particles {

enum BlendMode : uint32_t { kBlendOff = 0, kBlendAdditive = 1, kBlendAlpha = 2 };

class ParticleSystemBase {
 public:
  // With a name, that "surface" is fetched and loaded at once as the texture.
  explicit ParticleSystemBase(const char* textureName);
  virtual ~ParticleSystemBase();
  ParticleSystemBase(const ParticleSystemBase&) = delete;
  ParticleSystemBase& operator=(const ParticleSystemBase&) = delete;

  virtual bool IsAlive() const = 0;
  virtual void SetEmitting(bool emitting) = 0;
  virtual bool CreateResources() = 0;  // effect, vertex declaration and stream
  virtual void Update(float seconds);  // the base only advances the clock
  virtual void DrawParticles() = 0;

  // The per-frame entry: the first call that manages to create the resources
  // starts the system and adds the warm-up steps to its time. A negative or
  // non-finite frame time counts as no time.
  void Advance(float seconds);
  // Draws a started system with its own state block and world matrix; the
  // caller's state block is current again afterwards (not re-sent to GL).
  void Draw();
  // 0 blending off; 1 additive (source alpha, one); 2 alpha blending (source
  // alpha, one minus source alpha); other values are only stored.
  void SetBlendMode(uint32_t mode);
  void SetTextureRegion(float u0, float v0, float u1, float v1);  // uvRectangle = (u0, v0, width, height)
  void SetTexture(const qon::ResourceHandle& texture);            // a counted reference to a "surface"

  bool started = false;
  uint32_t capacity = 0;   // particle slots
  float currentTime = 0;   // "CurrentTime"; starts at the process time
  float fadeInTime = 0;    // "FadeInTime"
  float fadeOutTime = 0;   // "FadeOutTime"
  uint32_t warmUpSteps = 0;
  float timeStep = 1.0f / 60.0f;  // length of one warm-up step
  uint32_t blendMode = kBlendAdditive;
  Renderer::GLStateBlock state;  // colour mask 7, no depth, additive blending
  qon::ResourceHandle effect;
  qon::Matrix4 world = qon::Matrix4::Identity();
  qon::ResourceHandle texture;   // "BaseTexture"
  qon::Vector2 emitterPosition{0.0f, 0.0f};
  qon::Vector2 boxOffset{-10.0f, -10.0f};  // spawn box corner relative to the emitter
  qon::Vector2 boxSize{20.0f, 20.0f};
  float angleRange = 6.2831855f;  // spread of start directions, radians
  qon::Colour colourStart{1.0f, 1.0f, 1.0f, 1.0f};  // "ColorStart"
  qon::Colour colourMid{1.0f, 1.0f, 1.0f, 0.5f};    // "ColorMid"
  qon::Colour colourEnd{1.0f, 1.0f, 1.0f, 0.0f};    // "ColorEnd"
  qon::Vector2 sizeStart{0.0f, 0.0f};               // "SizeStart"
  qon::Vector2 sizeMid{5.0f, 5.0f};                 // "SizeMid"
  qon::Vector2 sizeEnd{10.0f, 10.0f};               // "SizeEnd"
  // "RotationStartEndRandomStartSpeed": start and end rotation (radians), random start (1 or 0), speed.
  qon::Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
  qon::Vector4 uvRectangle{0.0f, 0.0f, 1.0f, 1.0f};  // "UVRectangle": u, v, width, height
};

}  // namespace TwoDee::Particles
