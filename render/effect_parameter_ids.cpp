/*
 * Hashes effect parameter names to 32-bit ids and keeps the ids of the well-known ones in a single
 * shared table.
 */
#include "render/effect_parameter_ids.h"

#include <cstring>

#include "runtime/hash_name.h"

namespace Renderer {

uint32_t ParameterId(const char* name) { return qon::HashNameBytes(name, std::strlen(name)); }

const EffectParameterIds& ParameterIds() {
  // Filled on the first call. The values are matched to the struct's fields by position, and all
  // are uint32_t, so a swapped pair would still compile.
  static const EffectParameterIds ids = {
      ParameterId("World"),        ParameterId("Projection"),  ParameterId("BaseTexture"),
      ParameterId("Time"),         ParameterId("DeltaTime"),   ParameterId("ColorMap"),
      ParameterId("ColorOffset"),  ParameterId("CurrentTime"), ParameterId("FadeInTime"),
      ParameterId("FadeOutTime"),  ParameterId("ColorStart"),  ParameterId("ColorMid"),
      ParameterId("ColorEnd"),     ParameterId("SizeStart"),   ParameterId("SizeMid"),
      ParameterId("SizeEnd"),      ParameterId("RotationStartEndRandomStartSpeed"),
      ParameterId("UVRectangle"),
  };
  return ids;
}

}  // namespace Renderer
