#pragma once
// TwoDee::CompoundSurface: one logical picture (an atlas page) assembled from
// the parts of a CompoundSurfaceParts, each drawn at its own offset inside
// the picture. Parts are drawn in part order, so later parts cover earlier
// ones in an unsorted sprite buffer.

#include <cstdint>
#include <memory>

#include "runtime/colour.h"
#include "runtime/vector2.h"
#include "twodee/multi_surface.h"
#include "twodee/rect.h"

namespace TwoDee {

class CompoundSurfaceParts;
class SpriteBuffer;

// How callers place a compound surface: scale first, then the top-left corner.
struct Placement {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float x = 0.0f;
  float y = 0.0f;
};

class CompoundSurface : public MultiSurface {
 public:
  // Lays the parts out side by side (LayoutParts); builders that know the real
  // placement overwrite the offsets with SetPartOffset afterwards.
  CompoundSurface(CompoundSurfaceParts* parts, bool owns);
  ~CompoundSurface() override;

  void SetPartOffset(uint32_t index, qon::Vector2 offset);  // pixels of the picture; ignored when out of range
  qon::Vector2 GetPartOffset(uint32_t index) const;         // (0, 0) when out of range
  void SetSize(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
  }
  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }

  // One quad per part whose texture is usable; corner colours top-left,
  // top-right, bottom-right, bottom-left; texture coordinates become
  // uvScale x (uvOffset + uv). Nothing when the buffer is null.
  void DrawParts(SpriteBuffer* buffer, float x, float y, float scaleX, float scaleY, float depth, qon::Colour topLeft,
                 qon::Colour topRight, qon::Colour bottomRight, qon::Colour bottomLeft, qon::Vector2 uvOffset,
                 qon::Vector2 uvScale) const;
  void DrawScaled(SpriteBuffer* buffer, float x, float y, float scaleX, float scaleY, float depth,
                  qon::Colour colour) const;
  void Draw(SpriteBuffer* buffer, const Placement& placement, float depth, const qon::Colour& colour) const;
  // Stretched to the rectangle: scale = rectangle size / picture size. A
  // picture whose size was never set has nothing to stretch and draws nothing.
  void DrawInRect(SpriteBuffer* buffer, const Rect& rect, float depth, const qon::Colour& colour) const;

 private:
  void LayoutParts();

  std::unique_ptr<qon::Vector2[]> offsets_;  // one per part
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

}  // namespace TwoDee
