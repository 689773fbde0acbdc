/*
 * Keeps a table of texture rectangles for one surface, sized once at construction. SetFrameRect
 * fills entries, converting pixel edges on the way in, and GetFrameRect hands them back as corner
 * pairs.
 */
#include "twodee/surface_sheet.h"

#include "twodee/usable_surface.h"

namespace TwoDee {

SurfaceSheet::SurfaceSheet(const qon::ResourceHandle& surface, uint32_t frameCount)
    : surface_(surface), frameCount_(frameCount == 0 ? 1 : frameCount) {
  // Allocated in the body because frames_ is declared before frameCount_, so its initialiser would
  // run before the count is set.
  frames_ = std::make_unique<TextureRect[]>(frameCount_);
}

SurfaceSheet::~SurfaceSheet() {
  frames_.reset();
  surface_.Reset();
}

void SurfaceSheet::GetFrameRect(uint32_t index, qon::Vector2& topLeft, qon::Vector2& bottomRight) const {
  if (index >= frameCount_) return;
  const TextureRect& frame = frames_[index];
  topLeft = {frame.u0, frame.v0};
  bottomRight = {frame.u1, frame.v1};
}

void SurfaceSheet::SetFrameRect(uint32_t index, float left, float top, float right, float bottom, bool normalised) {
  if (index >= frameCount_) return;
  const Renderer::RNativeSurface* surface = GetUsableSurface(surface_);
  // A missing surface forces the normalised path, so the 0.0f sizes are never meant as divisors.
  frames_[index] = ToTextureRect(left, top, right, bottom, normalised || !surface,
                                 surface ? static_cast<float>(surface->GetWidth()) : 0.0f,
                                 surface ? static_cast<float>(surface->GetHeight()) : 0.0f);
}

}  // namespace TwoDee
