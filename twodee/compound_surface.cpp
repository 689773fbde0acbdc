/*
 * Lays out the parts of a compound picture and turns them into quads in a sprite buffer.
 * Construction puts the parts in a row, using the textures usable at that moment, and
 * SetPartOffset can then replace the offsets. Draw and DrawInRect both reduce to DrawScaled, which
 * calls DrawParts, where the quads are made. Textures are looked up again on each draw, so a part
 * whose texture becomes usable later starts to appear, at the offset it already had.
 */
#include "twodee/compound_surface.h"

#include <cmath>

#include "twodee/compound_surface_parts.h"
#include "twodee/sprite_buffer.h"
#include "twodee/usable_surface.h"

namespace TwoDee {

// The base class must hold the parts first, because LayoutParts reads the count and the parts
// through it.
CompoundSurface::CompoundSurface(CompoundSurfaceParts* parts, bool owns) : MultiSurface(parts, owns) {
  LayoutParts();
}

CompoundSurface::~CompoundSurface() { offsets_.reset(); }

void CompoundSurface::LayoutParts() {
  const uint32_t count = GetFrameCount();
  // make_unique value-initialises the array, so a part skipped below keeps (0, 0).
  if (!offsets_) offsets_ = std::make_unique<qon::Vector2[]>(count == 0 ? 1 : count);
  const CompoundSurfaceParts* parts = GetCompoundParts();
  float runningX = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    const CompoundSurfacePart& part = parts->GetPart(i);
    const Renderer::RNativeSurface* surface = GetUsableSurface(part.texture);
    if (!surface) continue;
    offsets_[i] = {runningX, 0.0f};
    // The rectangle is in fractions of the texture: u 0..0.5 of a texture 200 wide advances the
    // row by 100.
    runningX += static_cast<float>(surface->GetWidth()) * (part.rect.u1 - part.rect.u0);
  }
}

void CompoundSurface::SetPartOffset(uint32_t index, qon::Vector2 offset) {
  if (index < GetFrameCount()) offsets_[index] = offset;
}

qon::Vector2 CompoundSurface::GetPartOffset(uint32_t index) const {
  return index < GetFrameCount() ? offsets_[index] : qon::Vector2();
}

void CompoundSurface::DrawParts(SpriteBuffer* buffer, float x, float y, float scaleX, float scaleY, float depth,
                                qon::Colour topLeft, qon::Colour topRight, qon::Colour bottomRight,
                                qon::Colour bottomLeft, qon::Vector2 uvOffset, qon::Vector2 uvScale) const {
  if (!buffer) return;
  const CompoundSurfaceParts* parts = GetCompoundParts();
  if (!parts) return;
  const uint32_t count = parts->GetPartCount();
  // offsets_ is indexed without a check; this holds because a part list keeps the count it was
  // constructed with.
  for (uint32_t i = 0; i < count; ++i) {
    const CompoundSurfacePart& part = parts->GetPart(i);
    const Renderer::RNativeSurface* surface = GetUsableSurface(part.texture);
    if (!surface) continue;
    const TextureRect& uv = part.rect;
    const float left = offsets_[i].x * scaleX + x;
    const float top = offsets_[i].y * scaleY + y;
    // The absolute value keeps the quad's size positive for a rectangle with u1 below u0, while
    // the coordinates are passed on in their given order, so such a part is drawn mirrored.
    const float right = static_cast<float>(surface->GetWidth()) * std::fabs(uv.u1 - uv.u0) * scaleX + left;
    const float bottom = static_cast<float>(surface->GetHeight()) * std::fabs(uv.v1 - uv.v0) * scaleY + top;
    buffer->AddSpriteColors(left, top, right, bottom, depth, uvScale.x * (uvOffset.x + uv.u0),
                            uvScale.y * (uvOffset.y + uv.v0), uvScale.x * (uvOffset.x + uv.u1),
                            uvScale.y * (uvOffset.y + uv.v1), topLeft, topRight, bottomRight, bottomLeft,
                            part.texture);
  }
}

void CompoundSurface::DrawScaled(SpriteBuffer* buffer, float x, float y, float scaleX, float scaleY, float depth,
                                 qon::Colour colour) const {
  DrawParts(buffer, x, y, scaleX, scaleY, depth, colour, colour, colour, colour, qon::Vector2(0.0f, 0.0f),
            qon::Vector2(1.0f, 1.0f));
}

void CompoundSurface::Draw(SpriteBuffer* buffer, const Placement& placement, float depth,
                           const qon::Colour& colour) const {
  DrawScaled(buffer, placement.x, placement.y, placement.scaleX, placement.scaleY, depth, colour);
}

void CompoundSurface::DrawInRect(SpriteBuffer* buffer, const Rect& rect, float depth,
                                 const qon::Colour& colour) const {
  // Without a size the divisions below would be by zero. With one, a 64 x 32 picture in a 128 x 32
  // rectangle gets scale (2, 1).
  if (width_ == 0 || height_ == 0) return;
  DrawScaled(buffer, rect.x, rect.y, rect.width / static_cast<float>(width_),
             rect.height / static_cast<float>(height_), depth, colour);
}

}  // namespace TwoDee
