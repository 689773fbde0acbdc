/*
 * Gives pictures their shared drawing behaviour: the rotated and mirrored forms do nothing unless
 * a subclass overrides them, and a target rectangle becomes a scale for the virtual Draw.
 */
#include "twodee/image.h"

namespace TwoDee {

void Image::DrawRotated(SpriteBuffer*, const qon::Vector2&, const qon::Vector2&, float, const qon::Vector2&, float,
                        const qon::Colour&) const {}

void Image::DrawMirrored(SpriteBuffer*, const qon::Vector2&, const qon::Vector2&, float, const qon::Vector2&, float,
                         const qon::Colour&) const {}

void Image::DrawInRect(SpriteBuffer* buffer, float left, float top, float right, float bottom, float depth,
                       qon::Colour colour) const {
  // The zero tests also keep the division from giving infinity or NaN.
  const qon::Vector2 scale(width_ != 0 ? (right - left) / static_cast<float>(width_) : 1.0f,
                           height_ != 0 ? (bottom - top) / static_cast<float>(height_) : 1.0f);
  Draw(buffer, qon::Vector2(left, top), scale, depth, colour);
}

}  // namespace TwoDee
