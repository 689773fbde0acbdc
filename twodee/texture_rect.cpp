/*
 * Divides pixel edges by the picture's size: in a picture 64 wide, a left edge of 16 becomes 0.25.
 */
#include "twodee/texture_rect.h"

namespace TwoDee {

TextureRect ToTextureRect(float left, float top, float right, float bottom, bool normalised, float width,
                          float height) {
  // One size of zero or less leaves both axes undivided, not just its own.
  if (normalised || width <= 0.0f || height <= 0.0f) return {left, top, right, bottom};
  return {left / width, top / height, right / width, bottom / height};
}

}  // namespace TwoDee
