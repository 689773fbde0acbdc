/*
 * Hashes the names of the room effects' shader parameters into one table of ids. The table is
 * built on the first call of RoomEffectParameters and shared by the later ones, so an effect can
 * ask for it each frame without hashing again.
 */
#include "scene/effect_parameters.h"

#include <cstdio>

#include "runtime/hash_name.h"

namespace {

RoomEffectParameterIds MakeIds() {
  RoomEffectParameterIds ids{};
  ids.reflectionPlane = qon::HashName("ReflectionPlane");
  ids.fadeInParameters = qon::HashName("FadeInParameters");
  ids.fadeOutParameters = qon::HashName("FadeOutParameters");
  ids.reflectionMask = qon::HashName("ReflectionMask");
  ids.maskPlacement = qon::HashName("MaskPlacement");
  ids.phase = qon::HashName("Phase");
  ids.speed = qon::HashName("Speed");
  ids.strength = qon::HashName("Strength");
  ids.uvPos = qon::HashName("UvPos");
  ids.uvSize = qon::HashName("UvSize");
  ids.resolution = qon::HashName("Resolution");
  ids.oneOverResolution = qon::HashName("OneOverResolution");
  ids.resolutionOffset = qon::HashName("ResolutionOffset");
  ids.scrollPosition = qon::HashName("ScrollPosition");
  ids.normalZ = qon::HashName("NormalZ");
  ids.diffuseLightIntensity = qon::HashName("DiffuseLightIntensity");
  ids.normalMap = qon::HashName("NormalMap");
  ids.lightmap = qon::HashName("Lightmap");
  // The order of these suffixes fixes the layout of lights, which has three neighbouring ids for
  // each light.
  static const char* const kPerLight[3] = {"Position", "NearDeltaRim", "Color"};
  for (int light = 0; light < 8; ++light) {
    for (int field = 0; field < 3; ++field) {
      char name[32];
      // Names count lights from 1 and the index from 0: light 1, field 1 hashes
      // "Light2NearDeltaRim" into lights[4]. The longest names have 18 characters, so 32 bytes
      // hold them with their end.
      std::snprintf(name, sizeof(name), "Light%d%s", light + 1, kPerLight[field]);
      ids.lights[light * 3 + field] = qon::HashName(name);
    }
  }
  return ids;
}

}  // namespace

const RoomEffectParameterIds& RoomEffectParameters() {
  static const RoomEffectParameterIds ids = MakeIds();
  return ids;
}

qon::Vector2 LightingResolutionOffset() { return qon::Vector2{4.0f, 8.0f}; }
