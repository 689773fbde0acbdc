// What the program window tests read of the verb bar. Its control headers and
// the Game's header each define the toolkit's event types, so the window
// tests reach the bar only through this function.
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/vrask_overlay.h"

namespace verb_bar_probe {

// The window rectangle (x, y, width, height) of the caption cell of classic
// verb `verb`; false when the bar or that caption is not shown.
bool CaptionCell(UI::VraskOverlay* overlay, int verb, float cell[4]) {
  UI::ClassicUIWidget* bar = overlay != nullptr ? overlay->GetVerbBarWidget() : nullptr;
  if (bar == nullptr || !bar->IsVisible()) return false;
  for (int i = 0; i < UI::ClassicUIWidget::kVerbs; ++i) {
    UI::ClassicUIVerbButton* button = bar->GetVerbButton(i);
    if (button->verbId != verb) continue;
    if (!button->IsVisible()) return false;
    const TwoDee::Rect rect = button->GetAbsoluteRect();
    cell[0] = rect.x, cell[1] = rect.y, cell[2] = rect.width, cell[3] = rect.height;
    return true;
  }
  return false;
}

}  // namespace verb_bar_probe
