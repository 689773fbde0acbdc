/*
 * Presents a compound surface as an image. The size is copied once, at construction, while Draw
 * asks the handle each time, so a surface that becomes ready later is drawn. The casts are
 * unchecked: the handle must name a compound surface.
 */
#include "twodee/compound_surface_image.h"

#include "twodee/compound_surface.h"

namespace TwoDee {

CompoundSurfaceImage::CompoundSurfaceImage(const qon::ResourceHandle& compoundSurface) : surface_(compoundSurface) {
  if (const auto* surface = static_cast<const CompoundSurface*>(surface_.GetIfReady())) {
    width_ = surface->GetWidth();
    height_ = surface->GetHeight();
  }
}

CompoundSurfaceImage::~CompoundSurfaceImage() { surface_.Reset(); }

void CompoundSurfaceImage::Draw(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale,
                                float depth, const qon::Colour& colour) const {
  if (const auto* surface = static_cast<const CompoundSurface*>(surface_.GetIfReady()))
    surface->DrawScaled(buffer, position.x, position.y, scale.x, scale.y, depth, colour);
}

}  // namespace TwoDee
