/*
 * Lets callers walk the frames of a picture without knowing whether they come from a part list or
 * a sheet. The constructor derives the kind from the pointer it gets, and the other methods choose
 * by that kind, so a null content behaves as zero frames.
 */
#include "twodee/multi_surface.h"

#include "twodee/compound_surface_parts.h"
#include "twodee/surface_sheet.h"

namespace TwoDee {

MultiSurface::MultiSurface(CompoundSurfaceParts* parts, bool owns)
    : parts_(parts), kind_(parts ? kCompoundParts : kNoContent), owns_(owns) {}

MultiSurface::MultiSurface(SurfaceSheet* sheet, bool owns)
    : sheet_(sheet), kind_(sheet ? kSurfaceSheet : kNoContent), owns_(owns) {}

MultiSurface::~MultiSurface() {
  // The pointer that was not passed in is still null, and deleting null does nothing, so this
  // frees just the content held.
  if (owns_) {
    delete parts_;
    delete sheet_;
  }
  parts_ = nullptr;
  sheet_ = nullptr;
}

uint32_t MultiSurface::GetFrameCount() const {
  if (kind_ == kCompoundParts) return parts_->GetPartCount();
  if (kind_ == kSurfaceSheet) return sheet_->GetFrameCount();
  return 0;
}

CompoundSurfaceParts* MultiSurface::GetCompoundParts() const { return kind_ == kCompoundParts ? parts_ : nullptr; }

SurfaceSheet* MultiSurface::GetSheet() const { return kind_ == kSurfaceSheet ? sheet_ : nullptr; }

bool MultiSurface::GetFrame(uint32_t index, qon::ResourceHandle& texture, qon::Vector2& topLeft,
                            qon::Vector2& bottomRight) const {
  // Without content the count is 0 and any index stops here, so the else branch below can rely on
  // sheet_. The outputs are left untouched.
  if (index >= GetFrameCount()) return false;
  if (kind_ == kCompoundParts) {
    texture = parts_->GetPartTexture(index);
    parts_->GetPartRect(index, topLeft, bottomRight);
  } else {
    texture = sheet_->GetSurface();
    sheet_->GetFrameRect(index, topLeft, bottomRight);
  }
  return true;
}

}  // namespace TwoDee
