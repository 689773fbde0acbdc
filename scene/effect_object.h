#pragma once
// An effect the room's effect handlers hand to frame composition for one frame:
// Apply sets its parameters, then composition draws with its shader effect.
// The effect-handler manager owns these objects; composition only borrows them.

#include "runtime/resource_handle.h"

class EffectObject {
 public:
  virtual ~EffectObject() = default;
  virtual void Apply() = 0;

  qon::ResourceHandle effect;  // the shader effect drawn with after Apply
};
