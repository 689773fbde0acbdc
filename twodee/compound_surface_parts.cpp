/*
 * Stores a fixed number of texture rectangles, converting pixel edges to texture coordinates as
 * each part is set.
 */
#include "twodee/compound_surface_parts.h"

#include "twodee/usable_surface.h"

namespace TwoDee {

CompoundSurfaceParts::CompoundSurfaceParts(uint32_t partCount) : partCount_(partCount == 0 ? 1 : partCount) {
  // Allocated in the body because parts_ is declared before partCount_: in the initialiser list it
  // would be built from a count not yet set.
  parts_ = std::make_unique<CompoundSurfacePart[]>(partCount_);
}

CompoundSurfaceParts::~CompoundSurfaceParts() { parts_.reset(); }

qon::ResourceHandle CompoundSurfaceParts::GetPartTexture(uint32_t index) const {
  if (index >= partCount_) return {};
  return parts_[index].texture;
}

void CompoundSurfaceParts::GetPartRect(uint32_t index, qon::Vector2& topLeft, qon::Vector2& bottomRight) const {
  if (index >= partCount_) return;
  const TextureRect& rect = parts_[index].rect;
  topLeft = {rect.u0, rect.v0};
  bottomRight = {rect.u1, rect.v1};
}

void CompoundSurfaceParts::SetPart(uint32_t index, float left, float top, float right, float bottom,
                                   bool normalised, const qon::ResourceHandle& texture) {
  if (index >= partCount_) return;
  const Renderer::RNativeSurface* surface = GetUsableSurface(texture);
  CompoundSurfacePart& part = parts_[index];
  // Without a usable surface there is no size to divide by, so the edges are kept as given, and
  // nothing here converts them once the texture is ready.
  part.rect = ToTextureRect(left, top, right, bottom, normalised || !surface,
                            surface ? static_cast<float>(surface->GetWidth()) : 0.0f,
                            surface ? static_cast<float>(surface->GetHeight()) : 0.0f);
  part.texture = texture;
}

}  // namespace TwoDee
