#pragma once
// PointLightEffect: the actor effect of rooms with point lights, one for the
// whole game, owned by the effect-handler manager. The room set-up gives it the
// room's ambient level; the lights themselves come with the lighting handler.

#include "scene/effect_object.h"

class PointLightEffect : public EffectObject {
 public:
  static constexpr float kDefaultAmbient = 0.5f;

  void Apply() override {}  // the lighting passes come with the lighting handler
  void SetAmbientLevel(float level) { diffuseLightIntensity_ = level; }
  float GetAmbientLevel() const { return diffuseLightIntensity_; }

 private:
  float diffuseLightIntensity_ = kDefaultAmbient;
};
