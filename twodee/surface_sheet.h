#pragma once
// TwoDee::SurfaceSheet: one texture cut into numbered rectangles (the glyphs of
// a sprite font). Every frame starts as the whole texture.

#include <cstdint>
#include <memory>

#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "twodee/texture_rect.h"

namespace TwoDee {

class SurfaceSheet {
 public:
  SurfaceSheet(const qon::ResourceHandle& surface, uint32_t frameCount);  // a count of 0 is taken as 1
  ~SurfaceSheet();  // frees the frames and releases the surface
  SurfaceSheet(const SurfaceSheet&) = delete;
  SurfaceSheet& operator=(const SurfaceSheet&) = delete;

  // Nothing is written when index >= frame count.
  void GetFrameRect(uint32_t index, qon::Vector2& topLeft, qon::Vector2& bottomRight) const;
  // Ignored when index >= frame count. Pixel edges (normalised false) are
  // divided by the texture's size when the texture is usable; otherwise the
  // four numbers are stored as given.
  void SetFrameRect(uint32_t index, float left, float top, float right, float bottom, bool normalised);

  const qon::ResourceHandle& GetSurface() const { return surface_; }
  uint32_t GetFrameCount() const { return frameCount_; }
  const TextureRect& GetFrame(uint32_t index) const { return frames_[index]; }  // index < frame count

 private:
  qon::ResourceHandle surface_;
  std::unique_ptr<TextureRect[]> frames_;
  uint32_t frameCount_;
};

}  // namespace TwoDee
