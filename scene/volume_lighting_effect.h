#pragma once
// VolumeLightingEffect: the actor effect of rooms with volume lighting, one for
// the whole game, owned by the effect-handler manager; each such room's
// handler sets it up.

#include "scene/effect_object.h"

class VolumeLightingEffect : public EffectObject {
 public:
  void Apply() override {}  // set up by the volume-lighting handler's issue
};
