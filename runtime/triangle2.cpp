/*
 * Finds a point's barycentric weights from dot products of the edges at corner 0, then tests their
 * signs and sum.
 */
#include "runtime/triangle2.h"

namespace qon {

Vector2 Triangle2::GetBarycentric(Vector2 p) const {
  const Vector2 e0 = corners[1].Subtract(corners[0]);
  const Vector2 e1 = corners[2].Subtract(corners[0]);
  const Vector2 e2 = p.Subtract(corners[0]);
  const float d00 = e0.Dot(e0);
  const float d01 = e0.Dot(e1);
  const float d11 = e1.Dot(e1);
  const float d20 = e2.Dot(e0);
  const float d21 = e2.Dot(e1);
  const float inverse = 1.0f / (d11 * d00 - d01 * d01);
  const float s = (d20 * d11 - d21 * d01) * inverse;
  const float t = (d21 * d00 - d20 * d01) * inverse;
  return {1.0f - s - t, s};
}

bool Triangle2::Contains(Vector2 p) const {
  const Vector2 w = GetBarycentric(p);
  // Comparisons with NaN are false, so NaN weights count as outside.
  return w.x >= 0.0f && w.y >= 0.0f && w.x + w.y <= 1.0f;
}

}  // namespace qon
