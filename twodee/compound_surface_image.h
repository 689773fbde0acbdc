#pragma once
// TwoDee::CompoundSurfaceImage: an image that is a whole compound surface (an
// atlas page). It only draws straight: rotated and mirrored draws do nothing.

#include "runtime/resource_handle.h"
#include "twodee/image.h"

namespace TwoDee {

class CompoundSurfaceImage final : public Image {
 public:
  // Takes its size from the compound surface when that is ready now; an image
  // made before then keeps size 0 (DrawInRect then draws at scale 1).
  explicit CompoundSurfaceImage(const qon::ResourceHandle& compoundSurface);
  ~CompoundSurfaceImage() override;

  void Draw(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale, float depth,
            const qon::Colour& colour) const override;
  const qon::ResourceHandle& GetCompoundSurface() const { return surface_; }

 private:
  qon::ResourceHandle surface_;  // a "compound-surface"
};

}  // namespace TwoDee
