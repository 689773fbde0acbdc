#pragma once
// The ids by which the room effects set their shaders' parameters: the name
// hash of each parameter name, computed once. Also the (4, 8) offset the
// lighting effect passes as "ResolutionOffset".

#include <cstdint>

#include "runtime/vector2.h"

struct RoomEffectParameterIds {
  // "shaders/sprite2d_reflection.fx"
  uint32_t reflectionPlane, fadeInParameters, fadeOutParameters, reflectionMask;
  uint32_t maskPlacement;  // where the mask lies over the room
  // "shaders/sprite2d_plant.fx"
  uint32_t phase, speed, strength, uvPos, uvSize;
  // The lighting effect.
  uint32_t resolution, oneOverResolution, resolutionOffset;
  uint32_t scrollPosition, normalZ, diffuseLightIntensity;
  uint32_t normalMap, lightmap;
  // Light1Position, Light1NearDeltaRim, Light1Color, Light2Position, ... Light8Color.
  uint32_t lights[24];
};

const RoomEffectParameterIds& RoomEffectParameters();
qon::Vector2 LightingResolutionOffset();  // (4, 8)
