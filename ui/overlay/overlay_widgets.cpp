/*
 * Turns layout rectangles in reference units into scaled, anchored ones and draws a button's icon
 * over its image. The two placements differ in order: ToScreen scales first and then anchors in
 * the view rectangle, while ToParent anchors in the parent's unscaled rectangle and then scales
 * the result. The scale and the view come from the overlay's host, so every path checks for one
 * first.
 */
#include "ui/overlay/overlay_widgets.h"

#include "runtime/colour.h"
#include "twodee/anchored_position.h"
#include "twodee/image.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_sprites.h"
#include "ui/overlay/vrask_overlay.h"

namespace UI {

namespace {

OverlayHost* HostOf(const VraskOverlay* overlay) { return overlay != nullptr ? overlay->GetHost() : nullptr; }

}  // namespace

// --- OverlayLayout ---

TwoDee::Rect OverlayLayout::Scaled(const VraskOverlay* overlay) const {
  OverlayHost* host = HostOf(overlay);
  if (host == nullptr) return rect;
  const float s = host->GetUiScale();
  // Each flag acts alone: at scale 2 with scaleX off, {10, 20, 100, 50} becomes {10, 40, 200,
  // 100}.
  return {scaleX ? rect.x * s : rect.x, scaleY ? rect.y * s : rect.y, scaleWidth ? rect.width * s : rect.width,
          scaleHeight ? rect.height * s : rect.height};
}

TwoDee::Rect OverlayLayout::ToScreen(const VraskOverlay* overlay) const {
  OverlayHost* host = HostOf(overlay);
  if (host == nullptr) return rect;
  TwoDee::Rect r = Scaled(overlay);
  const OverlayRect view = host->GetViewRect();
  const qon::Vector2 at =
      TwoDee::GetAnchoredPosition(TwoDee::Rect(view.x, view.y, view.width, view.height), r.x, r.y, anchor);
  r.x = at.x;
  r.y = at.y;
  return r;
}

TwoDee::Rect OverlayLayout::ToParent(const VraskOverlay* overlay, const OverlayLayout* parent) const {
  OverlayHost* host = HostOf(overlay);
  if (host == nullptr) return rect;
  // Works on a copy, so the layout keeps its reference rectangle and can be placed again after a
  // change of scale.
  OverlayLayout placed = *this;
  if (parent != nullptr) {
    const qon::Vector2 at = TwoDee::GetAnchoredPosition(parent->rect, rect.x, rect.y, anchor);
    placed.rect.x = at.x;
    placed.rect.y = at.y;
  }
  return placed.Scaled(overlay);
}

void OverlayLayout::SetSizeFromSprite(const qon::ResourceHandle& sprite) {
  if (const TwoDee::Image* image = ReadyImage(sprite)) {
    rect.width = static_cast<float>(image->GetWidth());
    rect.height = static_cast<float>(image->GetHeight());
  }
}

// --- OverlayUIButton ---

OverlayUIButton::OverlayUIButton() {
  SetImageColor(1.0f, 1.0f, 1.0f, 1.0f);
  SetDisabledImageColor(qon::Colour(1.0f, 1.0f, 1.0f, 0.6f));
  SetFocusedImageColor(qon::Colour(1.0f, 1.0f, 1.0f, 1.0f));
  SetDisabledFocusedImageColor(qon::Colour(0.0f, 0.0f, 0.0f, 0.0f));
}

void OverlayUIButton::OnDraw(TwoDee::SpriteBuffer* buffer) {
  // The base draws first so that the icon is added after the button's image.
  Button::OnDraw(buffer);
  DrawOverlay(buffer);
}

void OverlayUIButton::DrawOverlay(TwoDee::SpriteBuffer* buffer) {
  OverlayHost* host = HostOf(overlay_);
  if (host == nullptr || buffer == nullptr || !IsEnabled()) return;
  const TwoDee::Image* icon = ReadyImage(icon_);
  if (icon == nullptr) return;
  const TwoDee::Rect r = GetAbsoluteRect();
  const float alpha = GetEffectiveOpacity();
  if (alpha == 0.0f) return;
  const qon::Colour colour(1.0f, 1.0f, 1.0f, alpha);
  if (iconScale_ == 1.0f) {
    // Both corners move by half a unit, so the size is kept: x 10 with width 32 spans 9.5 to 41.5.
    icon->DrawInRect(buffer, r.x - 0.5f, r.y - 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f, 0.0f, colour);
    return;
  }
  // An interface scale of 2 and an icon scale of 0.25 give k 0.5, so a 64-wide icon is drawn 32
  // wide.
  const float k = host->GetUiScale() * iconScale_;
  const float w = static_cast<float>(icon->GetWidth()) * k;
  const float h = static_cast<float>(icon->GetHeight()) * k;
  // Shifts the icon by its own size so that the matching edge or centre meets the anchor: for a
  // width of 32, -16 when centred, -32 at the right and 0 at the left.
  const float dx = (iconAlignment_ & TwoDee::kAnchorCentre) ? -w / 2.0f : (iconAlignment_ & TwoDee::kAnchorRight) ? -w : 0.0f;
  const float dy = (iconAlignment_ & TwoDee::kAnchorMiddle) ? -h / 2.0f : (iconAlignment_ & TwoDee::kAnchorBottom) ? -h : 0.0f;
  const qon::Vector2 at = TwoDee::GetAnchoredPosition(r, dx, dy, iconAlignment_);
  icon->Draw(buffer, at, qon::Vector2(k, k), 0.0f, colour);
}

}  // namespace UI
