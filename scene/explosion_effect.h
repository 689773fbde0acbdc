#pragma once
// ExplosionEffect: the screen effect of explosion nodes, one for the whole
// game, owned by the effect-handler manager. Every room set-up puts its
// parameters back to the defaults.

#include <cstdint>

#include "runtime/colour.h"
#include "scene/effect_object.h"

struct ExplosionParameters {
  float elapsed = 0.0f;           // seconds
  float parameters1to4[4] = {};
  float x = 0.0f, y = 0.0f;       // fractions of the screen
  uint32_t parameters5to11[7] = {};  // float bits, copied unchanged from the node
  qon::Colour colourA;
  qon::Colour colourB;
  float parameter12 = 0.0f;
  float parameter13 = 0.0f;

  void Reset();  // the defaults of a room without explosions
};

class ExplosionEffect : public EffectObject {
 public:
  static constexpr const char* kEffect = "shaders/explosion.fx";

  ExplosionEffect() { parameters.Reset(); }
  // Loads the shader the composed picture is drawn with (needs the renderer's resources).
  void CreateResources();
  // The record onto the shader: "ExplosionTime", "ExplosionParameters1" (1-4),
  // "ExplosionPosition", "ExplosionParameters2" (5-8), "ExplosionParameters3"
  // (9-11), "ExplosionColorA", "ExplosionColorB", "ExplosionParameters4" (12, 13).
  void Apply() override;

  ExplosionParameters parameters;
};
