#pragma once
// The two bases of the overlay's controls: UI::OverlayUIWidget, a plain
// control that groups children, and UI::OverlayUIButton, a button that can
// carry an icon over its image. Both place themselves by an OverlayLayout (a
// rectangle in reference units that the interface scale multiplies, anchored
// to the view rectangle or to a parent), build once and then update every
// frame, and know the overlay they belong to. Without an overlay (or one
// without a host) layouts keep their reference rectangles and nothing draws
// icons. Main thread only.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "twodee/rect.h"
#include "twodee/ui/button.h"
#include "twodee/ui/control.h"

namespace UI {

class VraskOverlay;

struct OverlayLayout {
  bool scaleX = true, scaleY = true, scaleWidth = true, scaleHeight = true;  // multiplied by the interface scale
  uint32_t anchor = 9;  // TwoDee::AnchorFlags: left, top
  TwoDee::Rect rect;    // reference units

  void SetScaleFlags(bool x, bool y, bool width, bool height) {
    scaleX = x, scaleY = y, scaleWidth = width, scaleHeight = height;
  }
  // Scaled as flagged, then placed by the anchor in the view rectangle.
  TwoDee::Rect ToScreen(const VraskOverlay* overlay) const;
  // Placed by this anchor in the parent's reference rectangle, then scaled as
  // flagged (the result is relative to the parent).
  TwoDee::Rect ToParent(const VraskOverlay* overlay, const OverlayLayout* parent) const;
  TwoDee::Rect Scaled(const VraskOverlay* overlay) const;  // the rectangle scaled as flagged, unplaced
  void SetSizeFromSprite(const qon::ResourceHandle& sprite);  // only a loaded sprite sets the size
};

class OverlayUIWidget : public TwoDee::UI::Control {
 public:
  static OverlayUIWidget* Create() { return new OverlayUIWidget(); }

  void GetBounds(TwoDee::Rect& out, bool) const override { out = GetRect(); }
  virtual void Build() { rebuildPending_ = false; }
  virtual void Update(uint32_t /*ms*/) {
    if (rebuildPending_) Build();
  }

  OverlayLayout& Layout() { return layout_; }
  VraskOverlay* GetOverlay() const { return overlay_; }
  void SetOverlay(VraskOverlay* overlay) { overlay_ = overlay; }
  void MarkForRebuild() { rebuildPending_ = true; }
  bool IsRebuildPending() const { return rebuildPending_; }

 protected:
  OverlayUIWidget() = default;
  void OnDraw(TwoDee::SpriteBuffer*) override {}

  OverlayLayout layout_;
  VraskOverlay* overlay_ = nullptr;
  bool rebuildPending_ = true;
};

class OverlayUIButton : public TwoDee::UI::Button {
 public:
  static OverlayUIButton* Create(VraskOverlay* overlay) {
    auto* button = new OverlayUIButton();
    button->overlay_ = overlay;
    return button;
  }

  bool IsFocusable() const override { return IsEnabled() && Button::IsFocusable(); }
  bool IsSelectable() const override { return IsEnabled() && Button::IsSelectable(); }
  void GetBounds(TwoDee::Rect& out, bool) const override { out = GetRect(); }
  virtual void Build() { rebuildPending_ = false; }
  virtual void Update(uint32_t /*ms*/) {
    if (rebuildPending_) Build();
  }
  virtual void SetStyle(int32_t /*style*/) {}
  // The icon over the button: stretched over it at icon scale 1, else its own
  // size x interface scale x icon scale, placed by the icon alignment.
  virtual void DrawOverlay(TwoDee::SpriteBuffer* buffer);

  void SetIcon(const qon::ResourceHandle& icon) { icon_ = icon; }
  const qon::ResourceHandle& GetIcon() const { return icon_; }
  void SetIconScale(float scale) { iconScale_ = scale; }
  float GetIconScale() const { return iconScale_; }
  void SetIconAlignment(uint32_t alignment) { iconAlignment_ = alignment; }
  OverlayLayout& Layout() { return layout_; }
  VraskOverlay* GetOverlay() const { return overlay_; }
  void SetOverlay(VraskOverlay* overlay) { overlay_ = overlay; }
  uint32_t GetRowFlags() const { return rowFlags_; }
  void SetRowFlags(uint32_t flags) { rowFlags_ = flags; }
  bool IsLowRes() const { return lowRes_; }
  void SetLowRes(bool lowRes) { lowRes_ = lowRes; }

 protected:
  OverlayUIButton();
  void OnDraw(TwoDee::SpriteBuffer* buffer) override;

  VraskOverlay* overlay_ = nullptr;
  float iconScale_ = 1.0f;
  uint32_t iconAlignment_ = 36;  // centre, middle
  qon::ResourceHandle icon_;
  OverlayLayout layout_;
  uint32_t rowFlags_ = 0;
  bool rebuildPending_ = true;
  bool lowRes_ = false;
};

}  // namespace UI
