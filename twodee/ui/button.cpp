/*
 * Draws a clickable control in up to three layers, turns pad and pointer activation into one
 * event, and adds a variant whose hit area can be scaled, moved and turned. Drawing picks the
 * image and colour pairs by the enabled flag, fades each colour by the effective opacity, then
 * adds background, focus overlay and caption in that order. The caption takes one of three routes:
 * a plain string, the stored text layout, or a layout built afresh for the draw. The turned
 * variant draws like any button and changes only how the pointer is tested.
 */
#include "twodee/ui/button.h"

#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/navigation.h"

namespace TwoDee::UI {
namespace {

// Backgrounds sit half a pixel up and left so that texels land on pixel centres.
void DrawBackground(SpriteBuffer* buffer, const qon::ResourceHandle& image, const Rect& r, const qon::Colour& colour) {
  const float left = r.x - 0.5f;
  const float top = r.y - 0.5f;
  const float right = r.x + r.width - 0.5f;
  const float bottom = r.y + r.height - 0.5f;
  // An image that is not ready falls back to a quad with an empty texture handle, so a button
  // without pictures still shows its tint as a flat rectangle.
  if (const Image* picture = GetReadyImage(image)) {
    picture->DrawInRect(buffer, left, top, right, bottom, 0.0f, colour);
  } else {
    buffer->AddSprite(left, top, right, bottom, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, colour.r, colour.g, colour.b, colour.a,
                      qon::ResourceHandle());
  }
}

qon::Colour TimesOpacity(qon::Colour c, float opacity) {
  c.a *= opacity;
  return c;
}

}  // namespace

Button* Button::Create() { return new Button(); }

// Fields are assigned directly, so OnTextChanged does not run on the clone. The stored text
// layout, the two switches that select a laid-out caption and the click subscriptions are not
// copied.
void Button::CopyLookInto(Button* clone) const {
  clone->textAlignment_ = textAlignment_;
  clone->textScale_ = textScale_;
  clone->text_ = text_;
  clone->font_ = font_;
  clone->image_ = image_;
  clone->focusedImage_ = focusedImage_;
  clone->disabledImage_ = disabledImage_;
  clone->disabledFocusedImage_ = disabledFocusedImage_;
  clone->textColour_ = textColour_;
  clone->focusedTextColour_ = focusedTextColour_;
  clone->imageColour_ = imageColour_;
  clone->focusedImageColour_ = focusedImageColour_;
  clone->disabledImageColour_ = disabledImageColour_;
  clone->disabledFocusedImageColour_ = disabledFocusedImageColour_;
  clone->textShadowColour_ = textShadowColour_;
  clone->textShadowOffset_ = textShadowOffset_;
  clone->textShadow_ = textShadow_;
}

// The rectangle, the parent and the state flags keep their defaults.
Control* Button::Clone() {
  Button* clone = Create();
  CopyLookInto(clone);
  return clone;
}

void Button::SetText(const char* text) {
  text_ = text;
  OnTextChanged();
}

void Button::SetText(const qon::StringBase& text) {
  text_ = text;
  OnTextChanged();
}

void Button::SetFocusable(bool focusable) {
  focusable_ = focusable;
  // The flag is already cleared here, so code run by Unfocus sees the button as not focusable.
  if (!focusable && IsFocused()) Unfocus();
}

void Button::OnActivate() { clicked_.Raise(ControlEventArgs{this}); }

void Button::OnPadInput(PadEventArgs& args) {
  if (enabled_ && IsPadBitSet(args.buttons, kPadActivate)) {
    // Marking the press handled and returning before the base class means that activate pressed
    // together with a direction does not navigate.
    args.handled = true;
    OnActivate();
    return;
  }
  Control::OnPadInput(args);
}

void Button::OnDraw(SpriteBuffer* buffer) {
  if (!buffer) return;
  const Rect r = GetAbsoluteRect();
  const float opacity = GetEffectiveOpacity();
  const qon::ResourceHandle& image = enabled_ ? image_ : disabledImage_;
  const qon::ResourceHandle& overlay = enabled_ ? focusedImage_ : disabledFocusedImage_;
  const qon::Colour colour = TimesOpacity(enabled_ ? imageColour_ : disabledImageColour_, opacity);
  const qon::Colour overlayColour =
      TimesOpacity(enabled_ ? focusedImageColour_ : disabledFocusedImageColour_, opacity);
  if (colour.a > 0.0f) DrawBackground(buffer, image, r, colour);
  // The overlay goes on top of the background instead of replacing it. Without a ready overlay
  // image it is a flat quad, so a focused colour of alpha 0 is the way to turn it off.
  if (IsFocused() && overlayColour.a > 0.0f) DrawBackground(buffer, overlay, r, overlayColour);
  DrawCaption(buffer, r, TimesOpacity(IsFocused() ? focusedTextColour_ : textColour_, opacity));
}

void Button::DrawCaption(SpriteBuffer* buffer, const Rect& r, qon::Colour colour) {
  const Text::SpriteFont* font = GetReadyFont(font_);
  // The negated comparison also refuses a NaN alpha.
  if (!font || !(colour.a > 0.0f)) return;
  const qon::Vector2 size = font->MeasureString(text_.CStr()).Multiply(textScale_);
  qon::Vector2 at(r.x, r.y);
  // Right wins when both flags are set, and neither flag means left.
  if (textAlignment_ & kTextRight)
    at.x = r.x + r.width - size.x;
  else if (textAlignment_ & kTextCentre)
    at.x = r.x + (r.width - size.x) * 0.5f;
  if (textAlignment_ & kTextBottom)
    at.y = r.y + r.height - size.y;
  else if (textAlignment_ & kTextMiddle)
    at.y = r.y + (r.height - size.y) * 0.5f;

  if (!layoutText_) {
    font->DrawString(buffer, text_.CStr(), at, 0.0f, colour);  // textScale only moves the aligned point
    return;
  }
  if (useStoredLayout_) {
    // Alpha comes from the button in both cases, so opacity fades the text; the rest of the stored
    // colour survives unless captionColour is 1. These writes go into the member, so GetTextLayout
    // shows them after a draw.
    if (textLayout_.captionColour == 1)
      textLayout_.colour = colour;
    else
      textLayout_.colour.a = colour.a;
    textLayout_.position = qon::Vector2(r.x, r.y);
    Text::DrawLayout(buffer, text_.CStr(), *font, textLayout_);
    return;
  }
  Text::TextLayout layout;
  layout.hAlign = Text::kAlignStart;
  layout.vAlign = Text::kAlignTop;
  layout.position = at;
  if (size.x > r.width) {
    // Too wide for one line: wrap at the button's width from its corner.
    layout.position = qon::Vector2(r.x, r.y);
    layout.hAlign = (textAlignment_ & kTextCentre) ? Text::kAlignCentre
                    : (textAlignment_ & kTextRight) ? Text::kAlignEnd
                                                    : Text::kAlignStart;
    layout.vAlign = (textAlignment_ & kTextMiddle)   ? Text::kAlignMiddle
                    : (textAlignment_ & kTextBottom) ? Text::kAlignBottom
                                                     : Text::kAlignTop;
  }
  layout.scale = textScale_;
  layout.colour = colour;
  layout.offset = qon::Vector2(0.0f, 0.0f);
  layout.wrapWidth = r.width;
  layout.boxHeight = 0.0f;
  layout.shadow = textShadow_;
  layout.shadowColour = textShadowColour_;
  // The shadow distance follows the text size: an offset of 2 at scale 1.5 becomes 3.
  layout.shadowOffset = textShadowOffset_.Multiply(textScale_);
  layout.depth = 0.0f;
  Text::DrawLayout(buffer, text_.CStr(), *font, layout);
}

// ---- RotatedButton ---------------------------------------------------------

RotatedButton* RotatedButton::Create() { return new RotatedButton(); }

// The click flag is ignored, so hover and click share one area. Scaling keeps the centre: a
// rectangle of 100 x 20 at (0, 0) with scale (0.5, 2) becomes 50 x 40 at (25, -10), and offset (3,
// 4) moves it to (28, -6).
void RotatedButton::GetBounds(Rect& out, bool) const {
  const Rect& r = GetRect();
  const float width = hitScale_.x * r.width;
  const float height = hitScale_.y * r.height;
  out = Rect(r.x + (r.width - width) / 2.0f + hitOffset_.x, r.y + (r.height - height) / 2.0f + hitOffset_.y, width,
             height);
}

// Turning the pointer lets the base class go on testing an upright rectangle. The pivot includes
// the hit offset, so the area turns about its own centre, not the button's.
qon::Vector2 RotatedButton::Unturn(float x, float y) const {
  Rect bounds;
  GetBounds(bounds, false);
  return qon::RotateAround(qon::Vector2(x, y), hitRotation_, bounds.GetCentre());
}

bool RotatedButton::OnMouseMove(float x, float y) {
  const qon::Vector2 p = Unturn(x, y);
  return Control::OnMouseMove(p.x, p.y);
}

bool RotatedButton::OnMouseClick(const MouseEventArgs& args) {
  const qon::Vector2 p = Unturn(args.x, args.y);
  // The arguments are const, so a copy carries the turned point and the other fields unchanged.
  MouseEventArgs turned = args;
  turned.x = p.x;
  turned.y = p.y;
  return Control::OnMouseClick(turned);
}

}  // namespace TwoDee::UI
