#pragma once
// TwoDee::MultiSurface: the common base of pictures made of several texture
// rectangles. It holds one content object, either a compound part list (each
// part its own texture: atlas pages) or a surface sheet (one texture cut into
// frames: sprite fonts), and hands out frames as a texture plus a rectangle.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "runtime/vector2.h"

namespace TwoDee {

class CompoundSurfaceParts;
class SurfaceSheet;

class MultiSurface {
 public:
  enum Kind : uint32_t { kNoContent = 0, kCompoundParts = 1, kSurfaceSheet = 2 };

  // A null content gives kNoContent.
  MultiSurface(CompoundSurfaceParts* parts, bool owns);
  MultiSurface(SurfaceSheet* sheet, bool owns);
  virtual ~MultiSurface();  // deletes the content when owned
  MultiSurface(const MultiSurface&) = delete;
  MultiSurface& operator=(const MultiSurface&) = delete;

  uint32_t GetFrameCount() const;                    // parts, sheet frames, or 0 without content
  CompoundSurfaceParts* GetCompoundParts() const;    // null unless the kind matches
  SurfaceSheet* GetSheet() const;                    // null unless the kind matches
  // False when index >= GetFrameCount(); else the frame's texture (the part's
  // own, or the sheet's) and rectangle. The texture need not be ready.
  bool GetFrame(uint32_t index, qon::ResourceHandle& texture, qon::Vector2& topLeft,
                qon::Vector2& bottomRight) const;
  uint32_t GetKind() const { return kind_; }

 private:
  CompoundSurfaceParts* parts_ = nullptr;
  SurfaceSheet* sheet_ = nullptr;
  uint32_t kind_ = kNoContent;
  bool owns_ = false;
};

}  // namespace TwoDee
