#pragma once
// TwoDee::CompoundSurfaceParts: the pieces of one compound picture, each a
// rectangle of its own texture (an atlas page may draw from several textures).

#include <cstdint>
#include <memory>

#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "twodee/texture_rect.h"

namespace TwoDee {

struct CompoundSurfacePart {
  TextureRect rect;
  qon::ResourceHandle texture;  // empty until SetPart gives one
};

class CompoundSurfaceParts {
 public:
  explicit CompoundSurfaceParts(uint32_t partCount);  // a count of 0 is taken as 1
  ~CompoundSurfaceParts();                            // releases every part's texture
  CompoundSurfaceParts(const CompoundSurfaceParts&) = delete;
  CompoundSurfaceParts& operator=(const CompoundSurfaceParts&) = delete;

  qon::ResourceHandle GetPartTexture(uint32_t index) const;  // a counted copy; empty when out of range
  // Nothing is written when index >= part count.
  void GetPartRect(uint32_t index, qon::Vector2& topLeft, qon::Vector2& bottomRight) const;
  // Ignored when index >= part count. The rectangle is converted as
  // SurfaceSheet::SetFrameRect does, with the given texture's size; the part
  // takes a reference on the texture and drops its old one.
  void SetPart(uint32_t index, float left, float top, float right, float bottom, bool normalised,
               const qon::ResourceHandle& texture);

  uint32_t GetPartCount() const { return partCount_; }
  const CompoundSurfacePart& GetPart(uint32_t index) const { return parts_[index]; }  // index < part count

 private:
  std::unique_ptr<CompoundSurfacePart[]> parts_;
  uint32_t partCount_;
};

}  // namespace TwoDee
