// What the program window tests read of a message box's buttons, for the
// same reason as the dialogue list's probe: the toolkit's control headers and
// the Game's header each define the toolkit's event types.
#include "ui/menus/message_box_task.h"
#include "twodee/ui/button.h"

namespace message_box_probe {

// The window point just inside the left edge of button i, half way down;
// false when there is no such button or it does not have the focus.
bool FocusedButtonEdge(const UI::MessageBoxTask* box, int i, int* x, int* y) {
  const TwoDee::UI::Button* button = box != nullptr ? box->GetButton(i) : nullptr;
  if (button == nullptr || !button->IsFocused()) return false;
  const auto rect = button->GetAbsoluteRect();
  *x = static_cast<int>(rect.x + 2.0f);
  *y = static_cast<int>(rect.y + rect.height / 2.0f);
  return true;
}

}  // namespace message_box_probe
