/*
 * Builds the six type descriptors of the 2D toolkit's resource classes. Each accessor holds its
 * descriptor as a function-local static, constructed once on the first call, so callers share one
 * object by address and need no start-up order. Scope and name together must spell the matching
 * class constant in the header: scope TwoDee::Text with SpriteFont gives TwoDee::Text::SpriteFont.
 */
#include "twodee/twodee_type_descriptors.h"

#include "twodee/bundle.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_image.h"
#include "twodee/sub_surface_image.h"
#include "twodee/text/sprite_font.h"

namespace TwoDee {

qon::TypeDescriptor& BundleType() {
  static qon::TypeDescriptor descriptor("Bundle", nullptr, sizeof(Bundle), 0);
  return descriptor;
}

qon::TypeDescriptor& CompoundSurfaceType() {
  static qon::TypeDescriptor descriptor("CompoundSurface", "TwoDee", sizeof(CompoundSurface), 0);
  return descriptor;
}

qon::TypeDescriptor& AnimatedSurfaceType() {
  static qon::TypeDescriptor descriptor("AnimatedSurface", "TwoDee", 0, 0);
  return descriptor;
}

qon::TypeDescriptor& SpriteFontType() {
  static qon::TypeDescriptor descriptor("SpriteFont", "TwoDee::Text", sizeof(Text::SpriteFont), 0);
  return descriptor;
}

qon::TypeDescriptor& CompoundSurfaceImageType() {
  static qon::TypeDescriptor descriptor("CompoundSurfaceImage", "TwoDee", sizeof(CompoundSurfaceImage), 0);
  return descriptor;
}

qon::TypeDescriptor& SubSurfaceImageType() {
  static qon::TypeDescriptor descriptor("SubSurfaceImage", "TwoDee", sizeof(SubSurfaceImage), 0);
  return descriptor;
}

}  // namespace TwoDee
