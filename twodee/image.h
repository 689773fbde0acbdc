#pragma once
// TwoDee::Image: a picture that menus, the overlay and the UI controls draw
// without knowing what it is made of: a rectangle of one texture
// (SubSurfaceImage) or a whole compound atlas page (CompoundSurfaceImage).
// An image whose texture or compound surface is not ready draws nothing.

#include <cstdint>

#include "runtime/colour.h"
#include "runtime/vector2.h"

namespace TwoDee {

class SpriteBuffer;

class Image {
 public:
  virtual ~Image() = default;

  // Turned by angle (radians) about the pivot. Nothing in the base.
  virtual void DrawRotated(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale,
                           float angle, const qon::Vector2& pivot, float depth, const qon::Colour& colour) const;
  // Top-left corner at position, size = picture size x scale.
  virtual void Draw(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale, float depth,
                    const qon::Colour& colour) const = 0;
  // Mirrored left to right and centred horizontally on position.x. Nothing in the base.
  virtual void DrawMirrored(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale,
                            float angle, const qon::Vector2& pivot, float depth, const qon::Colour& colour) const;

  // Draw at (left, top) stretched to the rectangle; an axis whose size is 0
  // (not known yet) draws at scale 1.
  void DrawInRect(SpriteBuffer* buffer, float left, float top, float right, float bottom, float depth,
                  qon::Colour colour) const;

  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }

 protected:
  uint32_t width_ = 0;   // pixels; 0 while not known
  uint32_t height_ = 0;
};

}  // namespace TwoDee
