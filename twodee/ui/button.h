#pragma once
// TwoDee::UI::Button: the toolkit's clickable control. A background image (or
// a flat rectangle) in a tint colour, an overlay image while focused, and a
// caption in a sprite font, either aligned in the button or laid out through
// a text layout. Enabled and disabled states have their own image and colour
// pairs. A click activates it always (once it has the focus); the pad's
// activate button only while enabled. Activation raises Clicked.

#include <cstdint>

#include "runtime/colour.h"
#include "runtime/rotation2.h"
#include "runtime/string.h"
#include "runtime/vector2.h"
#include "twodee/text/text_layout.h"
#include "twodee/ui/control.h"

namespace TwoDee::UI {

// Caption alignment flags: x 1 left, 2 right, 4 centre; y 8 top, 16 bottom, 32 middle.
enum TextAlignment : int32_t {
  kTextLeft = 1,
  kTextRight = 2,
  kTextCentre = 4,
  kTextTop = 8,
  kTextBottom = 16,
  kTextMiddle = 32,
};

class Button : public Control {
 public:
  static Button* Create();

  Control* Clone() override;
  bool IsFocusable() const override { return focusable_; }
  bool IsSelectable() const override { return selectable_; }
  void SetFont(const qon::ResourceHandle& font) override { font_ = font; }
  void OnPadInput(PadEventArgs& args) override;

  void SetText(const char* text);
  void SetText(const qon::StringBase& text);
  const qon::String& GetText() const { return text_; }
  void SetTextAlignment(int32_t alignment) { textAlignment_ = alignment; }
  int32_t GetTextAlignment() const { return textAlignment_; }
  void SetTextScale(const qon::Vector2& scale) { textScale_ = scale; }
  void SetTextColor(const qon::Colour& colour) { textColour_ = colour; }
  void SetFocusedTextColor(const qon::Colour& colour) { focusedTextColour_ = colour; }
  const qon::Colour& GetTextColor() const { return textColour_; }
  const qon::Colour& GetFocusedTextColor() const { return focusedTextColour_; }

  void SetImage(const qon::ResourceHandle& image) { image_ = image; }
  void SetFocusedImage(const qon::ResourceHandle& image) { focusedImage_ = image; }
  void SetDisabledImage(const qon::ResourceHandle& image) { disabledImage_ = image; }
  qon::ResourceHandle GetImage() const { return image_; }
  qon::ResourceHandle GetFocusedImage() const { return focusedImage_; }
  void SetImageColor(float r, float g, float b, float a) { imageColour_ = qon::Colour(r, g, b, a); }
  void SetImageColor(const qon::Colour& colour) { imageColour_ = colour; }
  void SetFocusedImageColor(const qon::Colour& colour) { focusedImageColour_ = colour; }
  void SetDisabledImageColor(const qon::Colour& colour) { disabledImageColour_ = colour; }
  void SetDisabledFocusedImageColor(const qon::Colour& colour) { disabledFocusedImageColour_ = colour; }
  const qon::Colour& GetImageColor() const { return imageColour_; }
  const qon::Colour& GetFocusedImageColor() const { return focusedImageColour_; }

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  void SetFocusable(bool focusable);  // clearing it drops the focus
  void SetSelectable(bool selectable) { selectable_ = selectable; }
  void SetTextLayout(const Text::TextLayout& layout) { textLayout_ = layout; }
  const Text::TextLayout& GetTextLayout() const { return textLayout_; }
  void SetUseTextLayout(bool use) { useStoredLayout_ = use; }
  void SetLayoutText(bool layout) { layoutText_ = layout; }
  void SetTextShadow(bool shadow) { textShadow_ = shadow; }
  void SetTextShadowColour(const qon::Colour& colour) { textShadowColour_ = colour; }
  void SetTextShadowOffset(const qon::Vector2& offset) { textShadowOffset_ = offset; }
  const qon::Vector2& GetTextShadowOffset() const { return textShadowOffset_; }

  ControlEvent<const ControlEventArgs&>& GetClickedEvent() { return clicked_; }

 protected:
  Button() = default;
  void OnDraw(SpriteBuffer* buffer) override;
  void OnActivate() override;
  virtual void OnTextChanged() {}
  void CopyLookInto(Button* clone) const;

 private:
  void DrawCaption(SpriteBuffer* buffer, const Rect& r, qon::Colour colour);

  bool focusable_ = true;
  int32_t textAlignment_ = kTextLeft | kTextTop;
  qon::Vector2 textScale_{1.0f, 1.0f};
  qon::String text_;
  qon::ResourceHandle font_;
  Text::TextLayout textLayout_;
  qon::ResourceHandle image_;
  qon::ResourceHandle focusedImage_;
  qon::ResourceHandle disabledImage_;
  qon::ResourceHandle disabledFocusedImage_;
  qon::Colour textColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour focusedTextColour_{1.0f, 1.0f, 0.0f, 1.0f};
  qon::Colour imageColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour focusedImageColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour disabledImageColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour disabledFocusedImageColour_{1.0f, 1.0f, 1.0f, 1.0f};
  qon::Colour textShadowColour_{0.0f, 0.0f, 0.0f, 1.0f};
  qon::Vector2 textShadowOffset_{2.0f, 2.0f};
  bool enabled_ = true;
  bool layoutText_ = false;
  bool useStoredLayout_ = false;
  bool textShadow_ = true;
  bool selectable_ = true;
  ControlEvent<const ControlEventArgs&> clicked_;
};

// A button whose hit area is its rectangle scaled about the centre, moved and
// turned: the pointer is turned back about the hit area's centre before the
// usual tests.
class RotatedButton : public Button {
 public:
  static RotatedButton* Create();

  bool OnMouseMove(float x, float y) override;
  bool OnMouseClick(const MouseEventArgs& args) override;
  void GetBounds(Rect& out, bool forClick) const override;

  void SetHitScale(const qon::Vector2& scale) { hitScale_ = scale; }
  void SetHitOffset(const qon::Vector2& offset) { hitOffset_ = offset; }
  void SetHitRotation(const qon::Rotation2& rotation) { hitRotation_ = rotation; }

 protected:
  RotatedButton() = default;

 private:
  qon::Vector2 Unturn(float x, float y) const;

  qon::Vector2 hitScale_{1.0f, 1.0f};
  qon::Vector2 hitOffset_;
  qon::Rotation2 hitRotation_;
};

}  // namespace TwoDee::UI
