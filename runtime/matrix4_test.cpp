/*
 * Checks the matrix builders and the product against hand-computed values, by sending vectors
 * through Transform or comparing whole matrices row by row. Both helpers end in the same
 * per-component comparison with a small tolerance, because sines, cosines and divisions round.
 */
#include "runtime/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qon {
namespace {

void ExpectVector(const Vector4& actual, const Vector4& expected) {
  // The tolerance is absolute. Near 92, the largest value compared here, neighbouring floats lie
  // about 7.6e-6 apart, so it allows a single step there.
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
  EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

void ExpectMatrix(const Matrix4& actual, const Matrix4& expected) {
  for (int i = 0; i < 4; ++i) {
    // Names the row in a failure message, which otherwise shows only the component.
    SCOPED_TRACE(i);
    ExpectVector(actual.rows[i], expected.rows[i]);
  }
}

TEST(Matrix4, OrthographicMapsPixelsToClipSpaceWithYDown) {
  const Matrix4 m = Matrix4::Orthographic(1920.0f, 1080.0f);
  ExpectVector(m.Transform({960.0f, 540.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f, 1.0f});
  ExpectVector(m.Transform({0.0f, 0.0f, 0.0f, 1.0f}), {-1.0f, 1.0f, 0.0f, 1.0f});
  ExpectVector(m.Transform({1920.0f, 1080.0f, 0.0f, 1.0f}), {1.0f, -1.0f, 0.0f, 1.0f});
}

TEST(Matrix4, ProductMatchesHandComputedValues) {
  Matrix4 a;
  Matrix4 b;
  for (int i = 0; i < 4; ++i) {
    a.rows[i] = Vector4(1.0f + 4 * i, 2.0f + 4 * i, 3.0f + 4 * i, 4.0f + 4 * i);  // 1..16 row by row
    b.rows[i] = Vector4(static_cast<float>(i), 1.0f, i == 2 ? 1.0f : 0.0f, -1.0f);
  }
  // result[i][j] = sum over k of a[i][k] * b[k][j]; b's columns are (0,1,2,3), (1,1,1,1), (0,0,1,0), (-1,-1,-1,-1).
  const Matrix4 expected = {{Vector4(20, 10, 3, -10), Vector4(44, 26, 7, -26), Vector4(68, 42, 11, -42),
                             Vector4(92, 58, 15, -58)}};
  // The first entry is 1*0 + 2*1 + 3*2 + 4*3 = 20. With the factors swapped it would be 5 - 13 =
  // -8, so a wrong order shows.
  ExpectMatrix(a.Multiply(b), expected);
  ExpectMatrix(Matrix4::Identity().Multiply(a), a);
  ExpectMatrix(a.Multiply(Matrix4::Identity()), a);
}

TEST(Matrix4, LeftFactorOfAProductIsAppliedFirst) {
  // Rotate a quarter turn about the origin, then move by (10, 0): (1, 0) -> (0, 1) -> (10, 1).
  const Matrix4 m = Matrix4::RotationZ(std::numbers::pi_v<float> / 2).Multiply(Matrix4::Translation(10.0f, 0.0f, 0.0f));
  // The opposite order would move (1, 0) to (11, 0) and then turn it to (0, 11).
  ExpectVector(m.Transform({1.0f, 0.0f, 0.0f, 1.0f}), {10.0f, 1.0f, 0.0f, 1.0f});
  // Directions (w = 0) ignore the translation.
  ExpectVector(m.Transform({1.0f, 0.0f, 0.0f, 0.0f}), {0.0f, 1.0f, 0.0f, 0.0f});
}

TEST(Matrix4, RotationZHasTheRowLayoutOfThe3x3Rotation) {
  // Sine and cosine are both non-zero and differ at this angle, so a swapped entry or a wrong sign
  // shows.
  const float angle = 0.3f;
  const Matrix4 m = Matrix4::RotationZ(angle);
  const float s = std::sin(angle);
  const float c = std::cos(angle);
  ExpectMatrix(m, {{Vector4(c, s, 0, 0), Vector4(-s, c, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1)}});
}

TEST(Matrix4, ScaleTranslation2DUsesTheXScaleForBothAxes) {
  // The scales differ on purpose: using 5 for y would send y = 1 to 5 - 4 = 1 instead of 2 - 4 =
  // -2.
  const ScaleOffset transform{{2.0f, 5.0f}, {30.0f, -4.0f}};
  const Matrix4 m = Matrix4::ScaleTranslation2D(transform);
  ExpectMatrix(m, {{Vector4(2, 0, 0, 0), Vector4(0, 2, 0, 0), Vector4(0, 0, 1, 0), Vector4(30, -4, 0, 1)}});
  ExpectVector(m.Transform({1.0f, 1.0f, 0.0f, 1.0f}), {32.0f, -2.0f, 0.0f, 1.0f});
}

TEST(Matrix4, TranslationMovesPointsOnly) {
  const Matrix4 m = Matrix4::Translation(1.0f, 2.0f, 3.0f);
  ExpectVector(m.Transform({1.0f, 1.0f, 1.0f, 1.0f}), {2.0f, 3.0f, 4.0f, 1.0f});
}

}  // namespace
}  // namespace qon
