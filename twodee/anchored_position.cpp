/*
 * Turns an anchored offset into a point. The anchor is applied first, in the units of the offsets,
 * and only the finished point is converted from virtual units, so the rectangle must be in those
 * units too.
 */
#include "twodee/anchored_position.h"

#include "twodee/virtual_resolution.h"

namespace TwoDee {

qon::Vector2 GetAnchoredPosition(const Rect& rect, float dx, float dy, uint32_t flags) {
  qon::Vector2 p(dx, dy);
  if (flags & kAnchorLeft) p.x = rect.x + dx;
  // With x = 100, width = 50 and dx = -5 this gives 120; a right flag set as well then replaces it
  // with 145.
  if (flags & kAnchorCentre) p.x = rect.x + rect.width * 0.5f + dx;
  if (flags & kAnchorRight) p.x = rect.x + rect.width + dx;
  if (flags & kAnchorTop) p.y = rect.y + dy;
  if (flags & kAnchorMiddle) p.y = rect.y + rect.height * 0.5f + dy;
  if (flags & kAnchorBottom) p.y = rect.y + rect.height + dy;
  return p;
}

qon::Vector2 AnchoredPosition::ResolveInRect(const Rect& rect) const {
  const qon::Vector2 p = GetAnchoredPosition(rect, dx, dy, anchor);
  if (!virtualUnits) return p;
  return sceneScale != 0 ? ScaleVirtualToScene(p) : VirtualToScreen(p);
}

qon::Vector2 AnchoredPosition::Resolve() const {
  if (virtualUnits) return ResolveInRect(Rect(0.0f, 0.0f, GetVirtualWidth(), GetVirtualHeight()));
  return ResolveInRect(
      Rect(0.0f, 0.0f, static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight())));
}

}  // namespace TwoDee
