/*
 * Checks sampled ids of the shared table against the hashes of their names, and the two parts of
 * the lighting offset.
 */
#include "scene/effect_parameters.h"

#include <gtest/gtest.h>

#include "runtime/hash_name.h"

namespace {

TEST(RoomEffectParameters, IdsAreTheHashesOfTheParameterNames) {
  const RoomEffectParameterIds& ids = RoomEffectParameters();
  EXPECT_EQ(ids.reflectionPlane, qon::HashName("ReflectionPlane"));
  EXPECT_EQ(ids.uvSize, qon::HashName("UVSIZE"));  // case folds
  EXPECT_EQ(ids.lightmap, qon::HashName("Lightmap"));
  EXPECT_EQ(ids.lights[0], qon::HashName("Light1Position"));
  // Slot 4 is the second light's second field: 1 * 3 + 1.
  EXPECT_EQ(ids.lights[4], qon::HashName("Light2NearDeltaRim"));
  EXPECT_EQ(ids.lights[23], qon::HashName("Light8Color"));
  EXPECT_EQ(LightingResolutionOffset().x, 4.0f);
  EXPECT_EQ(LightingResolutionOffset().y, 8.0f);
}

}  // namespace
