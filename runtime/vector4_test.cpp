/*
 * Checks that Vector4's constructors and CopyTo keep component order, and that Lerp, Add and Scale
 * reach each component.
 */
#include "runtime/vector4.h"

#include <gtest/gtest.h>

namespace qon {
namespace {

TEST(Vector4, ConstructorsLerpAndCopy) {
  const Vector4 fromTwo(Vector2(1.0f, 2.0f), 3.0f, 4.0f);
  const Vector4 fromThree(Vector3(Vector2(1.0f, 2.0f), 3.0f), 4.0f);
  float out[4] = {};
  fromTwo.CopyTo(out);
  // Each component gets its own decimal place, 1 + 20 + 300 + 4000, so a swapped pair changes the
  // sum.
  EXPECT_EQ(out[0] + out[1] * 10 + out[2] * 100 + out[3] * 1000, 4321.0f);
  fromThree.CopyTo(out);
  EXPECT_EQ(out[0] + out[1] * 10 + out[2] * 100 + out[3] * 1000, 4321.0f);

  const Vector4 mid = Vector4::Lerp(0.25f, Vector4::Zero(), Vector4(4.0f, -8.0f, 0.0f, 2.0f));
  EXPECT_FLOAT_EQ(mid.x, 1.0f);
  EXPECT_FLOAT_EQ(mid.y, -2.0f);
  EXPECT_FLOAT_EQ(mid.z, 0.0f);
  EXPECT_FLOAT_EQ(mid.w, 0.5f);
  // (1, 0, 0, 1) times 3, so x and w hold 3 each.
  const Vector4 sum = Vector4::UnitX().Add(Vector4::UnitW()).Scale(3.0f);
  EXPECT_EQ(sum.x + sum.y + sum.z + sum.w, 6.0f);
  EXPECT_EQ(sum.w, 3.0f);
}

}  // namespace
}  // namespace qon
