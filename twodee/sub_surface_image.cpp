/*
 * Draws one rectangle of a texture as a sprite. The constructor keeps the surface handle and
 * source rectangle and derives a whole-pixel size; at each draw MakeQuad turns these and the scale
 * into a screen size and texture coordinates, which go to the caller's SpriteBuffer with the
 * handle. The texture's size is looked up anew every time, so nothing is drawn while the surface
 * is unusable.
 */
#include "twodee/sub_surface_image.h"

#include "twodee/sprite_buffer.h"
#include "twodee/usable_surface.h"

namespace TwoDee {

namespace {

// Float to u32 as a size: truncated; negative or not a number gives 0.
uint32_t SizeFromFloat(float value) {
  // Negating the test sends NaN here as well, since NaN > 0 is false.
  if (!(value > 0.0f)) return 0;
  // Casting a float of 2^32 or more to uint32_t is undefined, so it is clamped first.
  if (value >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(value);
}

}  // namespace

SubSurfaceImage::SubSurfaceImage(const qon::ResourceHandle& surface, const Rect& source)
    : surface_(surface), source_(source) {
  width_ = SizeFromFloat(source.width);
  height_ = SizeFromFloat(source.height);
}

SubSurfaceImage::~SubSurfaceImage() { surface_.Reset(); }

// Leaves quad uninitialised when it returns false, so callers must test the result before reading
// it.
bool SubSurfaceImage::MakeQuad(const qon::Vector2& scale, Quad& quad) const {
  const Renderer::RNativeSurface* surface = GetUsableSurface(surface_);
  if (!surface) return false;
  const float textureWidth = static_cast<float>(surface->GetWidth());
  const float textureHeight = static_cast<float>(surface->GetHeight());
  // The screen size comes from the truncated size, the texture coordinates from the untruncated
  // source: 10.5 pixels at scale 2 draw 20 wide.
  quad.width = static_cast<float>(width_) * scale.x;
  quad.height = static_cast<float>(height_) * scale.y;
  quad.u0 = source_.x / textureWidth;
  quad.v0 = source_.y / textureHeight;
  // With x 64 and width 32 in a 256-pixel texture, u runs from 0.25 to 0.375.
  quad.u1 = (source_.x + source_.width) / textureWidth;
  quad.v1 = (source_.y + source_.height) / textureHeight;
  return true;
}

void SubSurfaceImage::Draw(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale,
                           float depth, const qon::Colour& colour) const {
  Quad quad;
  if (!buffer || !MakeQuad(scale, quad)) return;
  buffer->AddSprite(position.x, position.y, position.x + quad.width, position.y + quad.height, depth, quad.u0,
                    quad.v0, quad.u1, quad.v1, colour.r, colour.g, colour.b, colour.a, surface_);
}

void SubSurfaceImage::DrawRotated(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale,
                                  float angle, const qon::Vector2& pivot, float depth,
                                  const qon::Colour& colour) const {
  Quad quad;
  if (!buffer || !MakeQuad(scale, quad)) return;
  buffer->AddRotatedSprite(position.x, position.y, position.x + quad.width, position.y + quad.height, angle, pivot.x,
                           pivot.y, depth, quad.u0, quad.v0, quad.u1, quad.v1, colour.r, colour.g, colour.b,
                           colour.a, surface_);
}

// The quad is centred on position.x, where DrawRotated starts at it: width 32 at x 100 passes left
// 116 and right 84.
void SubSurfaceImage::DrawMirrored(SpriteBuffer* buffer, const qon::Vector2& position, const qon::Vector2& scale,
                                   float angle, const qon::Vector2& pivot, float depth,
                                   const qon::Colour& colour) const {
  Quad quad;
  if (!buffer || !MakeQuad(scale, quad)) return;
  // Left and right swapped: the corner that carries u0 lands on the right.
  buffer->AddRotatedSprite(position.x + quad.width / 2.0f, position.y, position.x - quad.width / 2.0f,
                           position.y + quad.height, angle, pivot.x, pivot.y, depth, quad.u0, quad.v0, quad.u1,
                           quad.v1, colour.r, colour.g, colour.b, colour.a, surface_);
}

}  // namespace TwoDee
