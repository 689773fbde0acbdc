#pragma once
// The 32-bit ids by which drawing code addresses effect parameters: the name
// hash of each parameter name over its length, computed once.

#include <cstdint>

namespace Renderer {

struct EffectParameterIds {
  uint32_t world, projection, baseTexture, time, deltaTime;
  uint32_t colorMap, colorOffset;
  uint32_t currentTime, fadeInTime, fadeOutTime;
  uint32_t colorStart, colorMid, colorEnd;
  uint32_t sizeStart, sizeMid, sizeEnd;
  uint32_t rotationStartEndRandomStartSpeed, uvRectangle;
};

const EffectParameterIds& ParameterIds();
uint32_t ParameterId(const char* name);  // the same hash for any name

}  // namespace Renderer
