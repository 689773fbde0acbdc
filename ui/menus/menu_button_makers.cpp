/*
 * Builds the buttons and volume sliders that menu screens are made of. Each maker creates a
 * control, hangs it on the parent, looks its pictures up by name in the sprite bundle or measures
 * its translated caption, and then sets the rectangle from that size or from the caller's numbers.
 * Pictures and fonts are read as they stand at the call and nothing here measures again, so a
 * control sized from one should be made after it is ready. Nothing is kept between calls.
 */
#include "ui/menus/menu_button_makers.h"

#include "game/input/game_input_controller.h"
#include "scene/bundle.h"
#include "twodee/image.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/dial_slider.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

// An empty handle stands for no picture: it comes back for a null name as well as for a bundle
// that is not ready, so callers can pass optional names straight through.
qon::ResourceHandle Sprite(const qon::ResourceHandle& bundle, const char* name) {
  const Bundle* loaded = name != nullptr ? GetReadyBundle(bundle) : nullptr;
  return loaded != nullptr ? loaded->Find(name) : qon::ResourceHandle();
}

// Every button maker starts here, so parenting and the non-focusable default are set in one place.
TwoDee::UI::Button* NewButton(TwoDee::UI::Control* parent) {
  TwoDee::UI::Button* button = TwoDee::UI::Button::Create();
  button->SetParent(parent);
  button->SetFocusable(false);
  return button;
}

// A caption button's text and font; the measured size of its text.
qon::Vector2 SetCaption(TwoDee::UI::Button* button, const MenuTask::FontSpec& spec, const char* textKey) {
  // The image colours are made transparent both enabled and disabled, so that only the words show
  // in either state.
  button->SetImageColor(MenuColours::kTransparent);
  button->SetDisabledImageColor(MenuColours::kTransparent);
  button->SetText(MenuTask::Translate(textKey));
  const qon::ResourceHandle font = MenuTask::FindFont(spec, 1.0f);
  button->SetFont(font);
  const TwoDee::Text::SpriteFont* ready = TwoDee::GetReadyFont(font);
  // Measures the translated text held by the button, not the key, so the size follows the
  // language. Without a ready font the size is (0, 0), and a caption button shrinks to its margin.
  return ready != nullptr ? ready->MeasureString(button->GetText().CStr()) : qon::Vector2();
}

}  // namespace

qon::Vector2 ImageSize(const qon::ResourceHandle& image) {
  const TwoDee::Image* ready = TwoDee::GetReadyImage(image);
  return ready != nullptr ? qon::Vector2(static_cast<float>(ready->GetWidth()), static_cast<float>(ready->GetHeight()))
                          : qon::Vector2();
}

TwoDee::UI::Button* MakeImageButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                    const char* image, const char* disabledImage) {
  TwoDee::UI::Button* button = NewButton(parent);
  const qon::ResourceHandle picture = Sprite(bundle, image);
  button->SetImage(picture);
  // With no name given, the disabled image is left as the button was created;
  // MakeCentredImageButton puts the normal picture there instead.
  if (disabledImage != nullptr) button->SetDisabledImage(Sprite(bundle, disabledImage));
  const qon::Vector2 size = ImageSize(picture);
  button->SetRect(x, y, size.x, size.y);
  return button;
}

TwoDee::UI::Button* MakeCentredImageButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                           const char* image, const char* disabledImage, bool centre) {
  TwoDee::UI::Button* button = NewButton(parent);
  const qon::ResourceHandle picture = Sprite(bundle, image);
  button->SetImage(picture);
  button->SetDisabledImage(disabledImage != nullptr ? Sprite(bundle, disabledImage) : picture);
  const qon::Vector2 size = ImageSize(picture);
  // Only x is centred; y stays the top edge. With x 960 and a picture 400 wide, the left edge is
  // 760.
  button->SetRect(centre ? x - size.x / 2.0f : x, y, size.x, size.y);
  return button;
}

TwoDee::UI::Button* MakeHighlightImageButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                             const char* image, const char* focusedOverlay) {
  TwoDee::UI::Button* button = NewButton(parent);
  const qon::ResourceHandle picture = Sprite(bundle, image);
  button->SetImage(picture);
  button->SetFocusedImage(Sprite(bundle, focusedOverlay));
  const qon::Vector2 size = ImageSize(picture);
  button->SetRect(x, y, size.x, size.y);
  return button;
}

TwoDee::UI::Button* MakeColourBox(qon::ResourceHandle, TwoDee::UI::Control* parent, float x, float y, float width,
                                  float height, const qon::Colour& colour, const qon::Colour& disabledColour) {
  TwoDee::UI::Button* button = NewButton(parent);
  button->SetImageColor(colour);
  button->SetDisabledImageColor(disabledColour);
  button->SetRect(x, y, width, height);
  return button;
}

TwoDee::UI::Button* MakeCaptionButton(qon::ResourceHandle, TwoDee::UI::Control* parent, float x, float y,
                                      const MenuTask::FontSpec& font, const char* textKey, bool centre, float margin) {
  TwoDee::UI::Button* button = NewButton(parent);
  const qon::Vector2 text = SetCaption(button, font, textKey);
  button->SetTextColor(MenuColours::kMenuBlue);
  button->SetTextAlignment(TwoDee::UI::kTextCentre | TwoDee::UI::kTextMiddle);
  // The margin is the total added to each dimension, not per side: text 300 by 40 with margin 20
  // gives 320 by 60, and centred on x 960 it starts at 800.
  const float width = text.x + margin;
  button->SetRect(centre ? x - width / 2.0f : x, y, width, text.y + margin);
  return button;
}

TwoDee::UI::Button* MakeSlotText(qon::ResourceHandle, TwoDee::UI::Control* parent, float x, float y,
                                 const MenuTask::FontSpec& font, const char* textKey, bool rightAlign, float width) {
  TwoDee::UI::Button* button = NewButton(parent);
  const qon::Vector2 text = SetCaption(button, font, textKey);
  button->SetTextColor(MenuColours::kSlotGreen);
  button->SetTextAlignment((rightAlign ? TwoDee::UI::kTextRight : TwoDee::UI::kTextLeft) | TwoDee::UI::kTextMiddle);
  // A width of 0 is taken literally; only a negative one selects the measured width. Right
  // alignment shows only when the width exceeds the text's.
  button->SetRect(x, y, width >= 0.0f ? width : text.x, text.y);
  return button;
}

TwoDee::UI::DialSlider* MakeVolumeSlider(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                         float width, float height, const char* knobImage, float value) {
  TwoDee::UI::DialSlider* slider = TwoDee::UI::DialSlider::Create();
  slider->SetParent(parent);
  slider->SetFocusable(false);
  slider->SetRange(0.0f, 100.0f, 5.0f, value);
  slider->SetTrackColour(MenuColours::kTransparent);
  slider->SetFocusedTrackColour(MenuColours::kTransparent);
  const qon::ResourceHandle knob = Sprite(bundle, knobImage);
  slider->SetKnobImage(knob);
  // The same knob serves both states, so focus does not change the slider's look.
  slider->SetFocusedKnobImage(knob);
  slider->SetRect(x, y, width, height);
  const qon::Vector2 knobSize = ImageSize(knob);
  // The rectangle comes from the caller, but the knob keeps its picture's own size, so it is not
  // stretched to the slider's height.
  slider->SetKnobSize(knobSize.x, knobSize.y);
  // A held direction moves the value on while the pad is the active input.
  if ((GetMenuEnvironment().GetInputMode() & GameInputController::kPadMode) != 0) slider->SetHeldRepeat(true);
  return slider;
}

}  // namespace UI
