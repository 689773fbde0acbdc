#pragma once
// TwoDee::SubSurfaceImage: an image that is one rectangle of one texture.

#include "runtime/resource_handle.h"
#include "twodee/image.h"
#include "twodee/rect.h"

namespace TwoDee {

class SubSurfaceImage final : public Image {
 public:
  // source in texture pixels; the image's size is the source size truncated.
  SubSurfaceImage(const qon::ResourceHandle& surface, const Rect& source);
  ~SubSurfaceImage() override;

  void DrawRotated(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale, float angle,
                   const qon::Vector2& pivot, float depth, const qon::Colour& colour) const override;
  void Draw(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale, float depth,
            const qon::Colour& colour) const override;
  void DrawMirrored(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale, float angle,
                    const qon::Vector2& pivot, float depth, const qon::Colour& colour) const override;

  const qon::ResourceHandle& GetSurface() const { return surface_; }
  const Rect& GetSource() const { return source_; }

 private:
  struct Quad {
    float width, height;  // on screen
    float u0, v0, u1, v1;
  };
  bool MakeQuad(const qon::Vector2& scale, Quad& quad) const;  // false while the texture is not usable

  qon::ResourceHandle surface_;  // a "surface"
  Rect source_;
};

}  // namespace TwoDee
