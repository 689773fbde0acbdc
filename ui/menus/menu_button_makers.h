#pragma once
// The menus' button makers: each makes a TwoDee::UI::Button (or a dial
// slider) from the menu's sprite bundle, as a child of parent, not focusable,
// placed and sized in reference-frame units (1920 x 1080). The bundle handle
// is taken by value and let go on return. Main thread only.

#include <cstdint>

#include "runtime/colour.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
class Control;
class DialSlider;
}  // namespace TwoDee::UI

namespace UI {

// An image's size in texels once it is ready; (0, 0) before.
qon::Vector2 ImageSize(const qon::ResourceHandle& image);

// Image and (when named) disabled image; the image's size.
TwoDee::UI::Button* MakeImageButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                    const char* image, const char* disabledImage);
// As MakeImageButton; without a disabled image the image is also the
// disabled one; centre: x is the middle.
TwoDee::UI::Button* MakeCentredImageButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                           const char* image, const char* disabledImage, bool centre);
// Image and focused overlay; the image's size.
TwoDee::UI::Button* MakeHighlightImageButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                             const char* image, const char* focusedOverlay);
// A flat rectangle in one colour, another while disabled.
TwoDee::UI::Button* MakeColourBox(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                  float width, float height, const qon::Colour& colour,
                                  const qon::Colour& disabledColour);
// A caption in menu blue, centred in the text's size plus the margin; centre: x is the middle.
TwoDee::UI::Button* MakeCaptionButton(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                      const MenuTask::FontSpec& font, const char* textKey, bool centre,
                                      float margin);
// A caption in slot green, left or right in the width (below 0: the text's width).
TwoDee::UI::Button* MakeSlotText(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                 const MenuTask::FontSpec& font, const char* textKey, bool rightAlign, float width);
// 0-100 in steps of 5 with a knob image and no track (the menu draws it);
// held-repeat when the pad is the active input now.
TwoDee::UI::DialSlider* MakeVolumeSlider(qon::ResourceHandle bundle, TwoDee::UI::Control* parent, float x, float y,
                                         float width, float height, const char* knobImage, float value);

}  // namespace UI
