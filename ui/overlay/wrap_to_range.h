#pragma once
// A value wrapped into [low, high): the verb wheel's angles. The floor is
// taken in double precision so that values just below a multiple of the span
// wrap the same way as the span itself. low must differ from high.

#include <cmath>

inline float WrapToRange(float value, float low, float high) {
  const float span = high - low;
  const float offset = value - low;
  return offset - static_cast<float>(std::floor(static_cast<double>(offset / span))) * span + low;
}
