#pragma once
// A 2D transform without rotation: p' = p * scale + offset, component-wise.
// Maps between coordinate spaces such as classic room and picture pixels.

#include "runtime/vector2.h"

namespace qon {

struct ScaleOffset {
  Vector2 scale = Vector2::One();
  Vector2 offset = Vector2::Zero();

  constexpr Vector2 TransformPoint(Vector2 p) const { return p.Multiply(scale).Add(offset); }
  constexpr Vector2 TransformVector(Vector2 v) const { return v.Multiply(scale); }  // sizes: no offset
  // The transform back; a zero scale component gives infinities in that axis.
  constexpr ScaleOffset Inverse() const {
    const Vector2 inverse = Vector2::DivideScalar(1.0f, scale);
    return {inverse, offset.Negate().Multiply(inverse)};
  }
};

}  // namespace qon
